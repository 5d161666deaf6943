// The real program, started from a copy of build/dist/, and a Tk
// application of the test's own on the same display that drives it through
// Tk's send, as a user would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/tk_interp.h"
#include "tests/support/dist_copy.h"

namespace tavelio::test {

class RunningProgram {
 public:
  // Starts the program with `args` and with `env` added to the test's
  // environment; its standard output and standard error go to files the
  // test reads.
  RunningProgram(const DistCopy& app, const std::map<std::string, std::string>& env,
                 const std::vector<std::string>& args = {});
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();  // kills it when it still runs

  pid_t pid() const { return pid_; }
  // Waits for the program to end; its exit status, or -1.
  int wait_exit(std::chrono::seconds limit);
  // What it has printed on standard output so far.
  std::string printed() const;
  // What it has written on standard error so far.
  std::string errors() const;
  // Polls until standard output holds `text` (or the limit); true if so.
  bool wait_printed(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(30)) const;

 private:
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
};

// Our own Tk application on the display of $DISPLAY, to talk to the program.
class Remote {
 public:
  // Waits for the program's window to appear; throws if it does not.
  explicit Remote(pid_t pid);
  std::string send(const std::string& script);
  // Asks the program's main window to close as a window manager does (the
  // WM_DELETE_WINDOW message of WM_PROTOCOLS to its top-level window).
  void close_as_window_manager();
  std::string pane() { return send(".frame.box get 1.0 end-1c"); }
  // Polls until the pane shows `text` at its top.
  bool wait_for_top(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60));
  // Polls until `script` sent to the program returns `value`.
  bool wait_for(const std::string& script, const std::string& value, std::chrono::seconds limit = std::chrono::seconds(30));

 private:
  std::vector<std::string> list(const std::string& tcl_list);
  TkInterp tk_;
  std::string name_;
};

}  // namespace tavelio::test
