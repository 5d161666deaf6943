#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/path_text.h"
#include "platform/text_file.h"

namespace tavelio {
namespace {

// flock() until it is taken or refused; -1 for "held by another", errno
// otherwise.
int take(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EWOULDBLOCK) return -1;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

bool DirectoryLock::try_lock(int fd, const std::filesystem::path& file) {
  const int result = take(fd);
  if (result > 0) throw FileError("cannot lock " + utf8_from_path(file) + ": " + std::strerror(result));
  return result == 0;
}

int DirectoryLock::open_lock_file(const std::filesystem::path& file) {
  // O_NOFOLLOW: a link in its place is refused, not followed; O_NONBLOCK: a
  // FIFO in its place opens at once and is refused below.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0 && errno == ELOOP) {
    // O_NOFOLLOW's refusal, or a loop of links in the folder's own path.
    struct stat st;
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      throw FileError("cannot open " + utf8_from_path(file) + ": a link is in its place");
    throw LockFolderError("cannot open the folder " + utf8_from_path(file.parent_path()) + ": " + std::strerror(ELOOP));
  }
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT || errno == ENOTDIR))
    throw LockFolderError("cannot make files in " + utf8_from_path(file.parent_path()) + ": " + std::strerror(errno));
  if (fd < 0) throw FileError("cannot open " + utf8_from_path(file) + ": " + std::strerror(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError("cannot use " + utf8_from_path(file) + ": not a regular file");
  }
  return fd;
}

int DirectoryLock::open_directory(const std::filesystem::path& dir) {
  return ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool DirectoryLock::try_lock_directory(int dir_fd) {
  // A file system that cannot lock a directory (NFS emulates flock with
  // record locks, which need a file open for writing) leaves the lock file
  // alone to keep holders apart.
  return take(dir_fd) != -1;
}

bool DirectoryLock::still_at(int fd, const std::filesystem::path& file) {
  struct stat held, named;
  if (::fstat(fd, &held) != 0) return false;
  if (::lstat(file.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

DirectoryLock::~DirectoryLock() {
  // Closing releases the locks.
  if (dir_fd_ >= 0) ::close(dir_fd_);
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tavelio
