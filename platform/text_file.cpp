#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "platform/regular_file.h"
#include "platform/utf8.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void fail(std::string_view what, const fs::path& path, int err) {
  throw FileError(std::string(what) + " " + path.string() + ": " + std::strerror(err));
}

// Owns a file descriptor and, until released, the temporary file behind it.
class TempFile {
 public:
  explicit TempFile(const fs::path& target) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      std::string name = target.filename().string();
      name.insert(0, 1, '.');
      name += ".tmp";
      name += std::to_string(rd());
      path_ = dir / name;
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd_ < 0 && errno != EEXIST) fail("cannot create a temporary file for", target, errno);
    }
    if (fd_ < 0) fail("cannot create a temporary file for", target, EEXIST);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(path_.c_str());
  }

  void write_all(std::string_view bytes, const fs::path& target) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("cannot write", target, errno);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void commit(const fs::path& target) {
    if (::fsync(fd_) != 0) fail("cannot flush", target, errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail("cannot close", target, errno);
    if (::rename(path_.c_str(), target.c_str()) != 0) fail("cannot replace", target, errno);
    committed_ = true;
  }

 private:
  fs::path path_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace

std::optional<std::string> read_file_bytes_up_to(const fs::path& path, std::size_t limit) {
  const RegularFile file(path);
  if (file.size() > limit) return std::nullopt;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(file.size()));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("cannot read", path, errno);
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > limit) return std::nullopt;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::string read_file_bytes(const fs::path& path) {
  return *read_file_bytes_up_to(path, std::numeric_limits<std::size_t>::max());
}

std::string normalize_line_breaks(std::string_view text) {
  if (text.find('\r') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::optional<std::string> read_utf8_text(const fs::path& path) {
  const std::string bytes = read_file_bytes(path);
  if (!is_valid_utf8(bytes)) return std::nullopt;
  return normalize_line_breaks(bytes);
}

void write_file_atomic(const fs::path& path, std::string_view bytes) {
  TempFile temp(path);
  temp.write_all(bytes, path);
  temp.commit(path);
}

void write_text_file(const fs::path& path, std::string_view text) {
  if (kLineEnding == "\n") {
    write_file_atomic(path, text);
    return;
  }
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n')
      out += kLineEnding;
    else
      out.push_back(c);
  }
  write_file_atomic(path, out);
}

void empty_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot empty", path, errno);
  ::close(fd);
}

void copy_file_atomic(const fs::path& from, const fs::path& to) {
  write_file_atomic(to, read_file_bytes(from));
}

}  // namespace tavelio
