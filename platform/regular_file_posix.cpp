/*
 * Judges a path by its file type, with stat where links are followed and lstat where they are not.
 * The constructor opens first and checks the descriptor afterwards, so type and size belong to the
 * file actually opened, even if the path is replaced meanwhile.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/path_text.h"
#include "platform/text_file.h"

namespace tavelio {

bool is_regular_file_at(const std::filesystem::path& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_own_regular_file(const std::filesystem::path& path) {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

RegularFile::RegularFile(const std::filesystem::path& path, LinkRule links) {
  // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a
  // writer; it changes nothing for a regular file.
  const int no_follow = links == LinkRule::refuse ? O_NOFOLLOW : 0;
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | no_follow);
  if (fd_ < 0 && errno == ELOOP && no_follow) throw FileError("a link in place of " + utf8_from_path(path) + ", not read");
  if (fd_ < 0) throw FileError("cannot open " + utf8_from_path(path) + ": " + std::strerror(errno));
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    fd_ = -1;
    throw FileError("not a regular file: " + utf8_from_path(path));
  }
  size_ = static_cast<std::uintmax_t>(st.st_size);
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RegularFile::release() {
  const int fd = fd_;
  // With -1 left behind, the destructor does not close what the caller now owns.
  fd_ = -1;
  return fd;
}

}  // namespace tavelio
