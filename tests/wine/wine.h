// The Windows build (build/windows) run under Wine for make test-windows: a
// Wine prefix of the tests' own, made once and kept between runs, and
// tavelio.exe started from a private copy of build/windows/dist/ whose path
// has Japanese characters and spaces.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace tavelio::test {

// The Windows build's directory: $TAVELIO_WINDOWS_BUILD, or build/windows of
// the source tree.
std::filesystem::path windows_build_dir();

// The name Windows programs under Wine give a Linux path (drive Z: is /).
std::string windows_path(const std::filesystem::path& path);

// Text written on Windows with CR LF, back to LF.
std::string lf_lines(std::string text);

class Wine {
 public:
  // The prefix under ${XDG_CACHE_HOME:-~/.cache}/tavelio/wineprefix, made
  // with wineboot the first time (about half a minute; others wait on a
  // lock meanwhile). Throws when Wine is missing or the prefix cannot be
  // made.
  static const Wine& instance();

  // Runs a Windows program (a Linux path) with Wine; `options.env` is added
  // to what Wine needs. Given a DISPLAY, the program starts Wine's session
  // on it when none runs.
  ProcessResult run(const std::filesystem::path& exe, const std::vector<std::string>& args,
                    ProcessOptions options = {}) const;
  // The environment Wine runs with: WINEPREFIX, WINEDEBUG, a UTF-8 locale.
  std::map<std::string, std::string> env() const;
  const std::filesystem::path& loader() const { return wine_; }
  // Ends every Windows process of the prefix and its wineserver.
  void end_session() const;
  // The prefix, a Linux path: drive C: is drive_c in it.
  const std::filesystem::path& prefix() const { return prefix_; }

 private:
  friend class PrivateWinePrefix;
  Wine();
  // Wine on an existing prefix, made by no one here.
  explicit Wine(std::filesystem::path prefix);
  void make_prefix() const;
  void keep_session() const;
  std::filesystem::path wine_, wineserver_, prefix_;
  mutable bool session_kept_ = false;
};

// A Wine prefix of one test's own, for a test that changes the prefix itself
// (an installer's folders, shortcuts and registry keys), so that it changes
// nothing for the other tests and leaves nothing behind when it fails. A
// copy of the shared prefix (seconds, where wineboot takes half a
// minute); its session ends and the copy goes with the object.
class PrivateWinePrefix {
 public:
  PrivateWinePrefix();
  PrivateWinePrefix(const PrivateWinePrefix&) = delete;
  PrivateWinePrefix& operator=(const PrivateWinePrefix&) = delete;
  ~PrivateWinePrefix();
  const Wine& wine() const { return wine_; }
  // A Windows path on drive C: of this prefix (C:\users\...) as a Linux
  // path. Throws std::invalid_argument for any other drive.
  std::filesystem::path linux_path(const std::string& windows) const;

 private:
  TempDir temp_;
  Wine wine_;
};

// Runs the Windows test program (build/windows/tests/windows/windows_tests.exe)
// with a GoogleTest filter, with the package's DLLs, Tcl and Tk; on
// `display` when given, and in the Windows locale that Wine takes from
// `locale` (a Unix locale name; Wine's usual C.UTF-8 when empty). Throws
// std::runtime_error when it is not built.
ProcessResult run_windows_tests(const std::string& filter, const std::string& display = "", const std::string& locale = "");

// A private copy of build/windows/dist/ in a folder named with Japanese
// characters and spaces.
class WindowsDistCopy {
 public:
  WindowsDistCopy();
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path program() const { return dir_ / "tavelio.exe"; }

 private:
  TempDir temp_;
  std::filesystem::path dir_;
};

}  // namespace tavelio::test
