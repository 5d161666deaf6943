#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/path_text.h"
#include "platform/text_file.h"

namespace tavelio {
namespace {

// How often a waiting holder looks again; short next to a conversion job,
// long enough to cost nothing.
constexpr auto kPollInterval = std::chrono::milliseconds(50);

bool try_lock(int fd, const std::filesystem::path& file) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) throw FileError("cannot lock " + utf8_from_path(file) + ": " + std::strerror(errno));
  }
}

}  // namespace

std::optional<DirectoryLock> DirectoryLock::acquire(const std::filesystem::path& dir, std::stop_token stop,
                                                    const std::function<void()>& on_wait) {
  const std::filesystem::path file = dir / kFileName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) throw FileError("cannot open " + utf8_from_path(file) + ": " + std::strerror(errno));
  DirectoryLock lock(fd);  // closes the file on every way out
  if (try_lock(fd, file)) return lock;
  if (on_wait) on_wait();
  // Polling rather than a blocking flock(), so that a stop request (the
  // window closing) ends the wait.
  while (!stop.stop_requested()) {
    std::this_thread::sleep_for(kPollInterval);
    if (try_lock(fd, file)) return lock;
  }
  return std::nullopt;
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace tavelio
