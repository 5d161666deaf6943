#include "platform/directory_lock.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/path_text.h"
#include "platform/text_file.h"
#include "platform/windows_error.h"

namespace tavelio {
namespace {

// As on POSIX: short next to a conversion job, long enough to cost nothing.
constexpr auto kPollInterval = std::chrono::milliseconds(50);

// LockFileEx locks a byte range; the lock is its first byte, whether or not
// the file is that long. A range lock belongs to the handle, so another
// open of the file, in this process or another, is refused as flock()
// refuses another open file description.
bool try_lock(int fd, const std::filesystem::path& file) {
  OVERLAPPED at{};
  if (LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                 0, &at))
    return true;
  if (GetLastError() == ERROR_LOCK_VIOLATION) return false;
  throw FileError("cannot lock " + utf8_from_path(file) + ": " + last_windows_error_text());
}

}  // namespace

std::optional<DirectoryLock> DirectoryLock::acquire(const std::filesystem::path& dir, std::stop_token stop,
                                                    const std::function<void()>& on_wait) {
  const std::filesystem::path file = dir / kFileName;
  // Shared for reading and writing (the C runtime's default): only the
  // range lock excludes.
  const int fd = ::_wopen(file.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) throw FileError("cannot open " + utf8_from_path(file) + ": " + std::strerror(errno));
  DirectoryLock lock(fd);  // closes the file on every way out
  if (try_lock(fd, file)) return lock;
  if (on_wait) on_wait();
  // Polling, so that a stop request (the window closing) ends the wait.
  while (!stop.stop_requested()) {
    std::this_thread::sleep_for(kPollInterval);
    if (try_lock(fd, file)) return lock;
  }
  return std::nullopt;
}

DirectoryLock::~DirectoryLock() {
  if (fd_ < 0) return;
  // Closing would release the lock too, but Windows may do that some time
  // later; a waiting job should not wait for that.
  OVERLAPPED at{};
  UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), 0, 1, 0, &at);
  ::_close(fd_);
}

}  // namespace tavelio
