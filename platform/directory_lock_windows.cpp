#include "platform/directory_lock.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/path_text.h"
#include "platform/text_file.h"
#include "platform/windows_error.h"

namespace tavelio {

// LockFileEx locks a byte range; the lock is its first byte, whether or not
// the file is that long. A range lock belongs to the handle, so another
// open of the file, in this process or another, is refused as flock()
// refuses another open file description.
bool DirectoryLock::try_lock(int fd, const std::filesystem::path& file) {
  OVERLAPPED at{};
  if (LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                 0, &at))
    return true;
  if (GetLastError() == ERROR_LOCK_VIOLATION) return false;
  throw FileError("cannot lock " + utf8_from_path(file) + ": " + last_windows_error_text());
}

int DirectoryLock::open_lock_file(const std::filesystem::path& file) {
  // Shared for reading and writing (the C runtime's default): only the
  // range lock excludes.
  const int fd = ::_wopen(file.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) throw FileError("cannot open " + utf8_from_path(file) + ": " + std::strerror(errno));
  return fd;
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
