/*
 * Starts the real program with its output going to files, and drives its window from a second Tk
 * application. RunningProgram owns the process: the destructor kills and reaps it unless wait_exit
 * has already done the reaping. Remote needs that process's pid, finds the interpreter that
 * answers with it, and sends its scripts there. The waits go through one polling helper, which
 * gives up at a limit.
 */
#include "tests/support/running_program.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <stdexcept>

#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace tavelio::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// Each look at the program's window is a round trip through the X server.
template <class Done>
bool poll(std::chrono::seconds limit, Done done) {
  return wait_until(done, limit, 40ms);
}
// Whether `name` is one the program's window registers under: "tavelio",
// or "tavelio #2" and on while others run. Never another test's own Tk
// application ("tavelio-test #2"), which answers a send only while that
// test happens to wait in one: asking it held this test up for seconds.
bool is_program_name(const std::string& name) {
  // "tavelio #" is 9 characters long, so the digits start at index 9; a bare "tavelio #" is
  // refused.
  return name == "tavelio" || (name.starts_with("tavelio #") && name.size() > 9 &&
                               name.find_first_not_of("0123456789", 9) == std::string::npos);
}

}  // namespace

RunningProgram::RunningProgram(const DistCopy& app, const std::map<std::string, std::string>& env,
                               const std::vector<std::string>& args)
    : out_(app.dir() / "stdout.txt"), err_(app.dir() / "stderr.txt") {
  // Both files exist before the fork, so printed() and errors() can read them even before the
  // program has opened them.
  write_bytes(out_, "");
  write_bytes(err_, "");
  const std::string program = app.program();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that crashed
    // Set after the fork, the variables change the child alone and leave the test's environment as
    // it was.
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    if (std::freopen(out_.c_str(), "w", stdout) == nullptr) _exit(126);
    if (std::freopen(err_.c_str(), "w", stderr) == nullptr) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

int RunningProgram::wait_exit(std::chrono::seconds limit) {
  int result = -1;
  poll(limit, [&] {
    int status = 0;
    // waitpid returns 0 while the program still runs. Once it is reaped, pid_ becomes -1, so the
    // destructor cannot signal a process that has since been given the same number.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  });
  return result;
}

std::string RunningProgram::printed() const { return read_bytes(out_); }

std::string RunningProgram::errors() const { return read_bytes(err_); }

bool RunningProgram::wait_printed(const std::string& text, std::chrono::seconds limit) const {
  return poll(limit, [&] { return printed().find(text) != std::string::npos; });
}

Remote::Remote(pid_t pid) : tk_("tavelio-test") {
  tk_.eval("wm withdraw .");
  const bool found = poll(std::chrono::minutes(1), [&] {
    for (const std::string& name : list(tk_.eval("winfo interps"))) {
      try {
        // Several programs may be running under such names, so the pid decides. An interpreter
        // that fails to answer throws TkError and is passed over until the next look.
        if (is_program_name(name) && tk_.call({"send", name, "pid"}) == std::to_string(pid)) name_ = name;
      } catch (const TkError&) {
      }
    }
    return !name_.empty();
  });
  if (!found) throw std::runtime_error("the window of program " + std::to_string(pid) + " did not appear within a minute");
}

std::string Remote::send(const std::string& script) { return tk_.call({"send", name_, script}); }

void Remote::close_as_window_manager() {
  const Window frame = std::stoul(send("wm frame ."), nullptr, 0);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw std::runtime_error("cannot open the display");
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = frame;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // Xlib may only queue the event here; XCloseDisplay sends out what is queued.
  XSendEvent(display, frame, False, NoEventMask, &event);
  XCloseDisplay(display);
}

bool Remote::wait_for_top(const std::string& text, std::chrono::seconds limit) {
  return poll(limit, [&] { return pane().starts_with(text); });
}

bool Remote::wait_for(const std::string& script, const std::string& value, std::chrono::seconds limit) {
  return poll(limit, [&] { return send(script) == value; });
}

std::vector<std::string> Remote::list(const std::string& tcl_list) {
  std::vector<std::string> out;
  const std::string n = tk_.call({"llength", tcl_list});
  // Tcl takes the list apart itself: a name with a space, such as "tavelio #2", stands in braces
  // there, which splitting at spaces would break.
  for (int i = 0; i < std::stoi(n); ++i) out.push_back(tk_.call({"lindex", tcl_list, std::to_string(i)}));
  return out;
}

}  // namespace tavelio::test
