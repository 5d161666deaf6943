#include "tests/support/running_program.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "tests/support/temp_dir.h"

namespace tavelio::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
template <class Done>
bool poll(std::chrono::seconds limit, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(40ms);
  }
  return done();
}
}  // namespace

RunningProgram::RunningProgram(const DistCopy& app, const std::map<std::string, std::string>& env)
    : out_(app.dir() / "stdout.txt") {
  write_bytes(out_, "");
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that crashed
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    if (std::freopen(out_.c_str(), "w", stdout) == nullptr) _exit(126);
    execl(app.program().c_str(), app.program().c_str(), nullptr);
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
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  });
  return result;
}

std::string RunningProgram::printed() const { return read_bytes(out_); }

bool RunningProgram::wait_printed(const std::string& text, std::chrono::seconds limit) const {
  return poll(limit, [&] { return printed().find(text) != std::string::npos; });
}

Remote::Remote(pid_t pid) : tk_("tavelio-test") {
  tk_.eval("wm withdraw .");
  for (int i = 0; i < 250 && name_.empty(); ++i) {
    for (const std::string& name : list(tk_.eval("winfo interps"))) {
      try {
        if (name.starts_with("tavelio") && tk_.call({"send", name, "pid"}) == std::to_string(pid)) name_ = name;
      } catch (const TkError&) {
      }
    }
    if (name_.empty()) std::this_thread::sleep_for(40ms);
  }
  if (name_.empty()) throw std::runtime_error("the program's window did not appear");
}

std::string Remote::send(const std::string& script) { return tk_.call({"send", name_, script}); }

bool Remote::wait_for_top(const std::string& text, std::chrono::seconds limit) {
  return poll(limit, [&] { return pane().starts_with(text); });
}

bool Remote::wait_for(const std::string& script, const std::string& value, std::chrono::seconds limit) {
  return poll(limit, [&] { return send(script) == value; });
}

std::vector<std::string> Remote::list(const std::string& tcl_list) {
  std::vector<std::string> out;
  const std::string n = tk_.call({"llength", tcl_list});
  for (int i = 0; i < std::stoi(n); ++i) out.push_back(tk_.call({"lindex", tcl_list, std::to_string(i)}));
  return out;
}

}  // namespace tavelio::test
