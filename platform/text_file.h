// Whole-file reads and atomic writes.
//
// Every write goes to a temporary file in the target's directory that is
// flushed to disk and then renamed over the target, so a crash or a full
// disk leaves either the old file or the new one, never half of one.
// Failures throw FileError naming the path. Safe on any thread; the caller
// serialises writers of the same path.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tavelio {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  FileError(const std::string& message, std::filesystem::path path)
      : std::runtime_error(message), path_(std::move(path)) {}
  // The file the failure is about, when the thrower named one.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The platform's line ending for text files we write.
#ifdef _WIN32
inline constexpr std::string_view kLineEnding = "\r\n";
#else
inline constexpr std::string_view kLineEnding = "\n";
#endif

// The whole file; throws FileError when it is missing, unreadable or not a
// regular file (a FIFO or a device is never opened in a way that blocks).
std::string read_file_bytes(const std::filesystem::path& path);

// The whole file when it holds at most `limit` bytes, nothing when it holds
// more (known from its size before reading, and checked again while reading
// in case it grows). Throws as read_file_bytes.
std::optional<std::string> read_file_bytes_up_to(const std::filesystem::path& path, std::size_t limit);

// read_file_bytes_up_to for a path that must itself be a regular file: a
// link in its place is never followed (FileError).
std::optional<std::string> read_own_file_up_to(const std::filesystem::path& path, std::size_t limit);

// The program's own working files (replace.txt and the like beside the
// program): read only when the path itself is a regular file. A link in its
// place is never followed and a FIFO or device never opened in a way that
// blocks: both throw FileError naming the path.
std::string read_work_file(const std::filesystem::path& path);
// read_work_file, then as read_utf8_text.
std::optional<std::string> read_work_utf8_text(const std::filesystem::path& path);

// Reads a UTF-8 text file. CR LF, LF and a lone CR each become one "\n".
// Returns nothing when the bytes are not well-formed UTF-8. A byte-order mark
// is kept as the character U+FEFF.
std::optional<std::string> read_utf8_text(const std::filesystem::path& path);

// Turns CR LF, LF and lone CR into "\n".
std::string normalize_line_breaks(std::string_view text);

void write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// As write_file_atomic, but the data is not flushed to disk before the
// rename: after a crash the file may be empty or torn. Only for files that
// check themselves and cost nothing to lose (the speech part cache's
// entries), where a flush would be most of the write's time.
void write_file_replacing(const std::filesystem::path& path, std::string_view bytes);

// Writes `text` ("\n" line breaks) as UTF-8 without a byte-order mark, each
// "\n" written as the platform's line ending.
void write_text_file(const std::filesystem::path& path, std::string_view text);

// Creates `path` empty, or replaces it with an empty file. Replaced, not
// truncated in place: a link or a FIFO in its place is itself replaced,
// never followed or blocked on.
void empty_file(const std::filesystem::path& path);

// Creates `path` as an empty file unless something already has that name.
// Returns false when it exists; throws FileError for any other failure.
// For a writer that needs a name of its own beside a target.
bool create_file_if_absent(const std::filesystem::path& path);

// Copies `from` over `to`, byte for byte, replacing `to` atomically.
void copy_file_atomic(const std::filesystem::path& from, const std::filesystem::path& to);
// The same for a working file `from`, read as read_work_file reads it.
void copy_work_file(const std::filesystem::path& from, const std::filesystem::path& to);

// The system's side of write_file_atomic and write_file_replacing
// (text_file_posix.cpp, text_file_windows.cpp): writes `bytes` to a new
// temporary file beside `path` and renames it over `path`, with the data
// on disk before the rename when `flush`. The temporary file goes on every
// failure.
void replace_through_temporary_file(const std::filesystem::path& path, std::string_view bytes, bool flush);

}  // namespace tavelio
