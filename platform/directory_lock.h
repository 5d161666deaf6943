// An exclusive lock on a directory, shared by every process (and thread)
// that takes it: a lock file in the directory, locked with flock(2), or
// on Windows with LockFileEx on its first byte.
//
// The lock goes with the open file, so a process that dies releases it; the
// file itself stays and is never read. A lock file removed or replaced
// while held must not let a second holder in: a holder checks, once it has
// the lock, that the file it locked is still the one at the path, and takes
// the one there if not. On POSIX the holder also locks the directory itself,
// which no one can remove under it, so that a holder whose lock file was
// removed still keeps out a new holder of a new lock file. (Windows needs
// neither: a lock file held open cannot be removed or renamed there.)
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

#include "platform/text_file.h"

namespace tavelio {

// The directory itself refuses the lock file: this user may not make files
// there (a read-only folder, C:\Program Files), or its path cannot be
// resolved. The folder, not the lock file, is what the user must look at.
class LockFolderError : public FileError {
 public:
  using FileError::FileError;
};

class DirectoryLock {
 public:
  // Waits until the lock on `dir` is held and returns it. Calls `on_wait`
  // once, before waiting, when another holder has it. Returns nothing when
  // `stop` is requested while waiting. Throws LockFolderError when `dir`
  // does not let the lock file be made, FileError when the lock file cannot
  // be opened or locked otherwise, or is no regular file of its own (a
  // link, a FIFO: never followed, never blocked on). Any thread.
  static std::optional<DirectoryLock> acquire(const std::filesystem::path& dir, std::stop_token stop = {},
                                              const std::function<void()>& on_wait = {});

  DirectoryLock(DirectoryLock&& other) noexcept : fd_(other.fd_), dir_fd_(other.dir_fd_) {
    other.fd_ = -1;
    other.dir_fd_ = -1;
  }
  DirectoryLock& operator=(DirectoryLock&& other) noexcept {
    std::swap(fd_, other.fd_);
    std::swap(dir_fd_, other.dir_fd_);
    return *this;
  }
  DirectoryLock(const DirectoryLock&) = delete;
  ~DirectoryLock();  // releases the lock

  static constexpr const char* kFileName = "tavelio.lock";

 private:
  explicit DirectoryLock(int fd, int dir_fd) : fd_(fd), dir_fd_(dir_fd) {}

  // Takes what is not held yet: the file's lock, then the directory's.
  bool try_take(const std::filesystem::path& file);

  // The system's side (directory_lock_posix.cpp, directory_lock_windows.cpp).
  // Opens the lock file, creating it; throws FileError, also when the path
  // holds a link or anything but a regular file.
  static int open_lock_file(const std::filesystem::path& file);
  // True when the lock was taken, false when another holder has it; throws
  // FileError on any other failure.
  static bool try_lock(int fd, const std::filesystem::path& file);
  // A descriptor of the directory to lock as well, or -1 where none is
  // needed or the file system cannot lock it.
  static int open_directory(const std::filesystem::path& dir);
  // As try_lock, for that descriptor.
  static bool try_lock_directory(int dir_fd);
  // Whether the file open as `fd` is still the one at `file`.
  static bool still_at(int fd, const std::filesystem::path& file);

  int fd_;
  int dir_fd_;
  bool file_locked_ = false;
};

}  // namespace tavelio
