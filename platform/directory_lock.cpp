#include "platform/directory_lock.h"

#include <chrono>
#include <thread>

namespace tavelio {
namespace {

// How often a waiting holder looks again; short next to a conversion job,
// long enough to cost nothing.
constexpr auto kPollInterval = std::chrono::milliseconds(50);

}  // namespace

std::optional<DirectoryLock> DirectoryLock::acquire(const std::filesystem::path& dir, std::stop_token stop,
                                                    const std::function<void()>& on_wait) {
  const std::filesystem::path file = dir / kFileName;
  DirectoryLock lock(open_lock_file(file));  // closes the file on every way out
  if (try_lock(lock.fd_, file)) return lock;
  if (on_wait) on_wait();
  // Polling rather than a blocking wait, so that a stop request (the window
  // closing) ends the wait.
  while (!stop.stop_requested()) {
    std::this_thread::sleep_for(kPollInterval);
    if (try_lock(lock.fd_, file)) return lock;
  }
  return std::nullopt;
}

}  // namespace tavelio
