// Where the program keeps its own files: the working files, tavelio.lock
// and save/ (the data directory), the speech part cache, and the icon the
// window shows.
//
// Run from an application directory (the program with icon.ico beside it
// in a folder this user may write: build/dist/, an unpacked Windows zip),
// every file stays there. Installed (/usr/bin/tavelio with its icon in
// /usr/share/tavelio/; tavelio.exe in C:\Program Files or any folder the
// user may not write; tavelio.exe put in place by its installer, which
// leaves uninstall.exe beside it), the program's directory is not the
// user's: the files then live in the user's folders, the XDG base
// directories on Linux, the local application data folder on Windows.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavelio {

struct DataDirectories {
  std::filesystem::path data;   // the working files, tavelio.lock and save/
  std::filesystem::path cache;  // the caches: the speech part cache is speech/ in it
  std::filesystem::path icon;   // icon.ico
  bool beside_program = true;   // data is the program's own directory
};

// What the choice depends on, as the running program finds it.
struct ProgramDirectory {
  std::filesystem::path dir;  // the directory that holds the program
  bool holds_icon = false;    // icon.ico is a file there
  bool writable = false;      // this user may make files there
  bool installed = false;     // an installer owns it: on Windows, the
                              // installer's uninstall.exe is a file there
};

// An environment variable's value, or nothing when it is unset or empty.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The choice itself. Beside the program when its directory holds icon.ico,
// is writable and is no installer's. Otherwise, on Linux:
//   data   $XDG_DATA_HOME/tavelio, or $HOME/.local/share/tavelio
//   cache  $XDG_CACHE_HOME/tavelio, or $HOME/.cache/tavelio
//   icon   share/tavelio/icon.ico beside the program's directory (for
//          /usr/bin: /usr/share/tavelio/icon.ico)
// An XDG variable counts only when it holds an absolute path, as the XDG
// base directory rules say. Throws std::runtime_error when the files go to
// the user's directories and HOME is needed but is no absolute path.
// On Windows:
//   data   LOCALAPPDATA\Tavelio
//   cache  LOCALAPPDATA\Tavelio\cache
//   icon   icon.ico beside the program
// where the running program answers LOCALAPPDATA with the shell's known
// folder (FOLDERID_LocalAppData), not the environment's. Throws when it
// has no absolute path. Makes no directory; any thread.
DataDirectories choose_data_directories(const ProgramDirectory& program, const EnvironmentLookup& env);

// The running program's directories: the choice above from the program's
// real directory and the environment (HOME, when unset, from the password
// database; on Windows the known folder). Only the Windows program looks for
// an installer's mark; the Linux package's program has no icon.ico beside
// it anyway. The data and cache directories are
// made when missing (on Linux each new level readable by this user alone).
// Throws std::runtime_error when the program's own path or the user's
// folder cannot be found.
DataDirectories data_directories();

}  // namespace tavelio
