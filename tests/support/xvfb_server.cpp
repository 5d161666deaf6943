/*
 * Starts Xvfb processes and learns from each, through a pipe, which display number it took.
 * start_xvfb() returns only once that number has arrived and, for xft_resource, xrdb has merged
 * the resolution; on failure it kills and reaps the child before throwing. xvfb_display() keeps
 * one server for each resolution and setting and shares it between callers.
 */
#include "tests/support/xvfb_server.h"

#include <sys/prctl.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "tests/support/process.h"

namespace tavelio::test {

namespace {

// Puts Xft.dpi in the server's resource database, as a desktop's settings
// daemon does at log-in.
void set_xft_dpi(const XvfbProcess& server, int dpi) {
  ProcessOptions options;
  options.input = "Xft.dpi: " + std::to_string(dpi) + "\n";
  options.env["DISPLAY"] = server.display;
  options.time_limit = std::chrono::seconds(20);
  const ProcessResult merged = run_process({"/usr/bin/xrdb", "-nocpp", "-merge"}, options);
  if (merged.exit_code != 0) throw std::runtime_error("xrdb -merge on " + server.display + " failed: " + merged.err);
}

}  // namespace

XvfbProcess start_xvfb(int dpi, DpiSetting setting) {
  int fds[2];
  // Both ends close on exec, so no other child holds the pipe open. The child lifts this for
  // descriptor 3 alone; dup2() of 3 onto itself would leave the flag set.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Ends with the test program.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    // The write end stays open across exec: Xvfb writes its display number there.
    if (fds[1] == 3)
      fcntl(3, F_SETFD, 0);
    else
      dup2(fds[1], 3);
    const std::string dots = std::to_string(setting == DpiSetting::server ? dpi : 96);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-dpi", dots.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    // Reached only when exec fails; the pipe then closes with nothing written.
    _exit(127);
  }
  // With this copy open, a dead child would give no end of file, and poll() would wait out its 20
  // s.
  close(fds[1]);
  // Xvfb writes the number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // Empty after a timeout or an early exit; the digits 9 and 9 would make ":99".
  if (number.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    throw std::runtime_error("Xvfb did not start");
  }
  const XvfbProcess server{pid, ":" + number};
  if (setting == DpiSetting::xft_resource) {
    try {
      set_xft_dpi(server, dpi);
    } catch (...) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      throw;
    }
  }
  return server;
}

const std::string& xvfb_display(int dpi, DpiSetting setting) {
  static std::mutex mutex;
  static auto* const displays = new std::map<std::pair<int, DpiSetting>, std::string>;  // never freed: see the header
  std::lock_guard lock(mutex);
  const std::pair key{dpi, setting};
  auto found = displays->find(key);
  // The lock is held while the server starts, so two threads cannot start one each for the same
  // key. A throw leaves no entry, and the next call tries again.
  if (found == displays->end()) found = displays->emplace(key, start_xvfb(dpi, setting).display).first;
  return found->second;
}

}  // namespace tavelio::test
