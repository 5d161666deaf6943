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

namespace tavelio::test {

XvfbProcess start_xvfb(int dpi) {
  int fds[2];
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
    const std::string dots = std::to_string(dpi);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-dpi", dots.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // Xvfb writes the number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    throw std::runtime_error("Xvfb did not start");
  }
  return {pid, ":" + number};
}

const std::string& xvfb_display(int dpi) {
  static std::mutex mutex;
  static auto* const displays = new std::map<int, std::string>;  // never freed: see the header
  std::lock_guard lock(mutex);
  auto found = displays->find(dpi);
  if (found == displays->end()) found = displays->emplace(dpi, start_xvfb(dpi).display).first;
  return found->second;
}

}  // namespace tavelio::test
