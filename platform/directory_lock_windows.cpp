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
  // range lock excludes. Not shared for deleting, so the file cannot be
  // removed or renamed while a holder has it open. A link in its place
  // is refused, not followed.
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    throw FileError("cannot open " + utf8_from_path(file) + ": a link is in its place");
  const int fd = ::_wopen(file.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0 && (errno == EACCES || errno == ENOENT))
    throw LockFolderError("cannot make files in " + utf8_from_path(file.parent_path()) + ": " + std::strerror(errno));
  if (fd < 0) throw FileError("cannot open " + utf8_from_path(file) + ": " + std::strerror(errno));
  struct _stat64 st;
  if (::_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    ::_close(fd);
    throw FileError("cannot use " + utf8_from_path(file) + ": not a regular file");
  }
  return fd;
}

// The open lock file cannot be removed or replaced (see open_lock_file), so
// there is no directory to lock as well and the file is always the one at
// its path.
int DirectoryLock::open_directory(const std::filesystem::path&) { return -1; }

bool DirectoryLock::try_lock_directory(int) { return true; }

bool DirectoryLock::still_at(int, const std::filesystem::path&) { return true; }

DirectoryLock::~DirectoryLock() {
  if (fd_ < 0) return;
  // Closing would release the lock too, but Windows may do that some time
  // later; a waiting job should not wait for that.
  OVERLAPPED at{};
  UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), 0, 1, 0, &at);
  ::_close(fd_);
}

}  // namespace tavelio
