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

 private:
  Wine();
  void make_prefix() const;
  void keep_session() const;
  std::filesystem::path wine_, wineserver_, prefix_;
  mutable bool session_kept_ = false;
};

// Runs the Windows test program (build/windows/tests/windows/windows_tests.exe)
// with a GoogleTest filter, with the package's DLLs, Tcl and Tk; on
// `display` when given. Throws std::runtime_error when it is not built.
ProcessResult run_windows_tests(const std::string& filter, const std::string& display = "");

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
