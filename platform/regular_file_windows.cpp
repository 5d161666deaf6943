#include "platform/regular_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/path_text.h"
#include "platform/text_file.h"

namespace tavelio {

// Windows has no FIFO that open() would wait on, but a name such as NUL or
// CON opens a device; the C runtime tells those apart as _S_IFCHR.

bool is_regular_file_at(const std::filesystem::path& path) {
  struct _stat64 st;
  return !path.empty() && ::_wstat64(path.c_str(), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

namespace {

// A symbolic link or a junction carries a reparse point.
bool is_link(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

bool is_own_regular_file(const std::filesystem::path& path) { return is_regular_file_at(path) && !is_link(path); }

RegularFile::RegularFile(const std::filesystem::path& path, LinkRule links) {
  if (links == LinkRule::refuse && is_link(path)) throw FileError("a link in place of " + utf8_from_path(path) + ", not read");
  // A C runtime descriptor, as on POSIX, so that read() and fdopen() work
  // on it alike; binary, since every byte counts.
  fd_ = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd_ < 0) throw FileError("cannot open " + utf8_from_path(path) + ": " + std::strerror(errno));
  struct _stat64 st;
  if (::_fstat64(fd_, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    ::_close(fd_);
    fd_ = -1;
    throw FileError("not a regular file: " + utf8_from_path(path));
  }
  size_ = static_cast<std::uintmax_t>(st.st_size);
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::_close(fd_);
}

int RegularFile::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

}  // namespace tavelio
