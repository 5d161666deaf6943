// Opening files for reading so that opening never blocks and never reads
// from something that only looks like a file.
//
// A FIFO blocks open() until a writer comes, and a device such as /dev/zero
// never ends; a user may name either (or a link to one) as input. Only a
// regular file, after following links, is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tavelio {

// Whether `path` names a regular file after following links. False for a
// missing path, a directory, a FIFO, a device, a socket.
bool is_regular_file_at(const std::filesystem::path& path);

// Whether `path` itself, not followed, is a regular file: false for a link
// as well. For the program's own working files, which a link in their place
// must never redirect.
bool is_own_regular_file(const std::filesystem::path& path);

// Whether a link at the path is followed when opening it.
enum class LinkRule { follow, refuse };

// A read-only descriptor of a regular file. Move-only; closes on destruction.
class RegularFile {
 public:
  // Opens `path` without blocking. Throws FileError when it cannot be opened
  // or is not a regular file after following links; with LinkRule::refuse,
  // also when `path` itself is a link.
  explicit RegularFile(const std::filesystem::path& path, LinkRule links = LinkRule::follow);
  RegularFile(RegularFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
  RegularFile& operator=(RegularFile&&) = delete;
  RegularFile(const RegularFile&) = delete;
  ~RegularFile();

  int fd() const { return fd_; }
  // The size when it was opened.
  std::uintmax_t size() const { return size_; }
  // Hands the descriptor over to a caller that closes it.
  int release();

 private:
  int fd_ = -1;
  std::uintmax_t size_ = 0;
};

}  // namespace tavelio
