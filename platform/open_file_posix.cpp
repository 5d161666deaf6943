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

void reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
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
    return false;
  }
  launch_started();
  try {
    std::thread(reap, pid).detach();
  } catch (const std::system_error&) {
    reap(pid);  // no thread to spare: wait here rather than leave a zombie
  }
  return true;
}

}  // namespace

bool open_with_default_application(const std::filesystem::path& path) { return launch(path); }

bool open_directory(const std::filesystem::path& path) { return launch(path); }

}  // namespace tavelio
