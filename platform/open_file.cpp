#include "platform/open_file.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

extern char** environ;

namespace tavelio {
namespace {

constexpr const char* kLauncher = "xdg-open";

// Starts the launcher with the path as its only argument; -1 on failure.
pid_t spawn_launcher(const std::filesystem::path& path) {
  std::string program = kLauncher;
  std::string argument = path.string();
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, kLauncher, nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

void reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool open_with_default_application(const std::filesystem::path& path) {
  const pid_t pid = spawn_launcher(path);
  if (pid < 0) return false;
  reap(pid);
  return true;
}

bool open_directory(const std::filesystem::path& path) {
  const pid_t pid = spawn_launcher(path);
  if (pid < 0) return false;
  std::thread(reap, pid).detach();  // the file manager may stay; nobody waits for it
  return true;
}

}  // namespace tavelio
