/*
 * Reads whole files into memory and prepares the bytes to be written. The readers open a
 * RegularFile and meet in read_up_to, which gathers chunks until the end of the file or the limit;
 * the own-file and work-file forms pass LinkRule::refuse. The text forms check for UTF-8 before
 * they normalize line breaks. The writers end in replace_through_temporary_file and differ in
 * whether they ask for a flush.
 */
#include "platform/text_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "platform/utf8.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void fail(std::string_view what, const fs::path& path, int err) {
  throw FileError(std::string(what) + " " + utf8_from_path(path) + ": " + std::strerror(err), path);
}

std::optional<std::string> read_up_to(const RegularFile& file, const fs::path& path, std::size_t limit) {
  if (file.size() > limit) return std::nullopt;
  std::string bytes;
  // The size is only a hint here: the loop below reads until read() returns 0.
  bytes.reserve(static_cast<std::size_t>(file.size()));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("cannot read", path, errno);
    if (n == 0) break;
    // Checked before appending, so the result never passes the limit: with a limit of 10 and 8
    // bytes held, a read of 3 gives nothing, a read of 2 is kept.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) return std::nullopt;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

}  // namespace

std::optional<std::string> read_file_bytes_up_to(const fs::path& path, std::size_t limit) {
  return read_up_to(RegularFile(path), path, limit);
}

std::optional<std::string> read_own_file_up_to(const fs::path& path, std::size_t limit) {
  return read_up_to(RegularFile(path, LinkRule::refuse), path, limit);
}

// Dereferenced unchecked, which relies on no file being larger than kNoLimit.
std::string read_file_bytes(const fs::path& path) { return *read_file_bytes_up_to(path, kNoLimit); }

std::string read_work_file(const fs::path& path) { return *read_up_to(RegularFile(path, LinkRule::refuse), path, kNoLimit); }

std::optional<std::string> read_work_utf8_text(const fs::path& path) {
  const std::string bytes = read_work_file(path);
  if (!is_valid_utf8(bytes)) return std::nullopt;
  return normalize_line_breaks(bytes);
}

std::string normalize_line_breaks(std::string_view text) {
  if (text.find('\r') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      // Skips the LF of a CR LF pair, so "a\r\n\rb" becomes "a\n\nb": one break for the pair, one
      // for the lone CR.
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

void write_text_file(const fs::path& path, std::string_view text) {
  if (kLineEnding == "\n") {
    write_file_atomic(path, text);
    return;
  }
  std::string out;
  // Room for one extra byte in 16: 1600 bytes reserve 1700, enough for 100 two-byte line endings.
  // More breaks only make the string grow.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // Expects bare "\n" breaks: a "\r\n" already in the text would come out as "\r\r\n".
    if (c == '\n')
      out += kLineEnding;
    else
      out.push_back(c);
  }
  write_file_atomic(path, out);
}

void write_file_atomic(const fs::path& path, std::string_view bytes) { replace_through_temporary_file(path, bytes, true); }

void write_file_replacing(const fs::path& path, std::string_view bytes) {
  replace_through_temporary_file(path, bytes, false);
}

void copy_file_atomic(const fs::path& from, const fs::path& to) {
  // The source is read completely before the target is touched, so a failed read leaves `to` as it
  // was.
  write_file_atomic(to, read_file_bytes(from));
}

void copy_work_file(const fs::path& from, const fs::path& to) { write_file_atomic(to, read_work_file(from)); }

void empty_file(const fs::path& path) { write_file_atomic(path, {}); }

}  // namespace tavelio
