// An exclusive lock on a directory, shared by every process (and thread)
// that takes it: a lock file in the directory, locked with flock(2), or
// on Windows with LockFileEx on its first byte.
//
// The lock goes with the open file, so a process that dies releases it; the
// file itself stays and is never read.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

namespace tavelio {

class DirectoryLock {
 public:
  // Waits until the lock on `dir` is held and returns it. Calls `on_wait`
  // once, before waiting, when another holder has it. Returns nothing when
  // `stop` is requested while waiting. Throws FileError when the lock file
  // cannot be opened or locked. Any thread.
  static std::optional<DirectoryLock> acquire(const std::filesystem::path& dir, std::stop_token stop = {},
                                              const std::function<void()>& on_wait = {});

  DirectoryLock(DirectoryLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DirectoryLock& operator=(DirectoryLock&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  DirectoryLock(const DirectoryLock&) = delete;
  ~DirectoryLock();  // releases the lock

  static constexpr const char* kFileName = "tavelio.lock";

 private:
  explicit DirectoryLock(int fd) : fd_(fd) {}

  // The system's side (directory_lock_posix.cpp, directory_lock_windows.cpp).
  // Opens the lock file, creating it; throws FileError.
  static int open_lock_file(const std::filesystem::path& file);
  // True when the lock was taken, false when another holder has it; throws
  // FileError on any other failure.
  static bool try_lock(int fd, const std::filesystem::path& file);

  int fd_;
};

}  // namespace tavelio
