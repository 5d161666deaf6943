#include "platform/open_file.h"

#include "platform/pending_launches.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

extern char** environ;

namespace tavelio {
namespace {

constexpr const char* kLauncher = "xdg-open";

// What the launcher's wait status says went wrong; empty when it ended
// well. xdg-open ends with 3 when no application is set for the file, 4
// when the one it found failed.
std::string failure_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? "" : "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("ended by signal ") + std::to_string(WTERMSIG(status));
  return "";
}

void reap(pid_t pid, const std::filesystem::path& path) {
  int status = 0;
  pid_t reaped = -1;
  while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (const std::string failure = reaped == pid ? failure_of(status) : ""; !failure.empty()) {
    std::fprintf(stderr, "tavelio: %s could not open %s: %s\n", kLauncher, path.c_str(), failure.c_str());
    launch_failed(path);
  }
  launch_finished();
}

// Starts the launcher with the path as its only argument and a thread that
// reaps it; false when it cannot be started.
bool launch(const std::filesystem::path& path) {
  std::string program = kLauncher;
  std::string argument = path.string();
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = -1;
  if (const int err = posix_spawnp(&pid, kLauncher, nullptr, nullptr, argv, environ); err != 0) {
    // Without xdg-open (xdg-utils) nothing would play, and nobody would know why.
    std::fprintf(stderr, "tavelio: cannot start %s for %s: %s\n", kLauncher, argument.c_str(), std::strerror(err));
    launch_failed(path);
    return false;
  }
  launch_started();
  try {
    std::thread(reap, pid, path).detach();
  } catch (const std::system_error&) {
    reap(pid, path);  // no thread to spare: wait here rather than leave a zombie
  }
  return true;
}

}  // namespace

bool open_with_default_application(const std::filesystem::path& path) { return launch(path); }

bool open_directory(const std::filesystem::path& path) { return launch(path); }

}  // namespace tavelio
