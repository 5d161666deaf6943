#include "platform/directory_lock.h"

#include <chrono>
#include <thread>

namespace tavelio {
namespace {

// How often a waiting holder looks again; short next to a conversion job,
// long enough to cost nothing.
constexpr auto kPollInterval = std::chrono::milliseconds(50);

}  // namespace

bool DirectoryLock::try_take(const std::filesystem::path& file) {
  // Every holder takes the file first, so two never wait on each other.
  if (!file_locked_) file_locked_ = try_lock(fd_, file);
  return file_locked_ && (dir_fd_ < 0 || try_lock_directory(dir_fd_));
}

std::optional<DirectoryLock> DirectoryLock::acquire(const std::filesystem::path& dir, std::stop_token stop,
                                                    const std::function<void()>& on_wait) {
  const std::filesystem::path file = dir / kFileName;
  bool told = false;
  for (;;) {
    DirectoryLock lock(open_lock_file(file), -1);  // closes the file on every way out
    lock.dir_fd_ = open_directory(dir);
    // Polling rather than a blocking wait, so that a stop request (the
    // window closing) ends the wait.
    while (!lock.try_take(file)) {
      if (!told && on_wait) on_wait();
      told = true;
      if (stop.stop_requested()) return std::nullopt;
      std::this_thread::sleep_for(kPollInterval);
    }
    // A lock file removed or replaced while this one waited on it locks
    // nothing that a newcomer would look at: take the one at the path.
    if (still_at(lock.fd_, file)) return lock;
  }
}

}  // namespace tavelio
