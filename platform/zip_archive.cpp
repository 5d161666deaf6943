/*
 * Reads archives from disk and builds new ones in memory through libzip, with archives, open
 * entries and the memory source held in unique_ptrs so that a throw frees them. Both readers open
 * the file through open_archive, check the entry count against the limits, and unpack through
 * read_entry, which applies the byte cap as the data comes out. write_zip adds its entries to an
 * archive over a memory source, closes the archive to produce the bytes, and then reads them back
 * from that source.
 */
#include "platform/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/regular_file.h"
#include "platform/path_text.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace {

// zip_discard drops an archive without writing it, which suits both one opened for reading and a
// half-built one abandoned by a throw.
struct ArchiveCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
struct FileCloser {
  void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
struct SourceFreer {
  void operator()(zip_source_t* src) const { zip_source_free(src); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using EntryFile = std::unique_ptr<zip_file_t, FileCloser>;
using Source = std::unique_ptr<zip_source_t, SourceFreer>;

// Opens a regular file (never a FIFO or a device) as an archive.
Archive open_archive(const fs::path& path) {
  RegularFile file(path);
  std::FILE* stream = ::fdopen(file.fd(), "rb");
  if (stream == nullptr) throw ZipError("cannot read " + utf8_from_path(path));
  file.release();  // the stream owns the descriptor now
  zip_error_t err;
  zip_error_init(&err);
  // Offset 0 and length -1 make the source cover the stream up to its end.
  zip_source_t* src = zip_source_filep_create(stream, 0, -1, &err);
  if (src == nullptr) {
    // No source was made to take the stream over, so it is closed here.
    std::fclose(stream);
    const std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    throw ZipError("cannot read " + utf8_from_path(path) + ": " + text);
  }
  Archive za(zip_open_from_source(src, ZIP_RDONLY, &err));
  if (!za) {
    zip_source_free(src);  // closes the stream
    // Copied before zip_error_fini, which frees the text that zip_error_strerror points to.
    const std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    throw ZipError("not a readable zip archive: " + text);
  }
  return za;  // the archive owns the source, and the source the stream
}

// Reads one entry, refusing to unpack more than `cap` bytes whatever the
// header says: a decompression bomb stops at the cap.
std::string read_entry(zip_t* za, zip_uint64_t index, const std::string& name, std::size_t cap) {
  EntryFile file(zip_fopen_index(za, index, 0));
  if (!file) throw ZipError("cannot read " + name + ": " + zip_strerror(za));
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
    if (n < 0) throw ZipError("cannot unpack " + name + ": " + zip_file_strerror(file.get()));
    if (n == 0) break;
    // Checked before the append, so `bytes` never grows past the cap. With a cap of 100 and 60
    // bytes held, a chunk of 40 is kept and one of 41 throws.
    if (bytes.size() + static_cast<std::size_t>(n) > cap)
      throw ZipTooLarge(name + " unpacks to more than " + std::to_string(cap) + " bytes");
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace

std::vector<ZipEntry> read_zip(const fs::path& path, const ZipLimits& limits) {
  Archive za = open_archive(path);
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  // Directory entries count towards this limit too, although the loop below leaves them out of the
  // result.
  if (count < 0 || static_cast<std::size_t>(count) > limits.max_entries)
    throw ZipError("too many entries in the archive");
  std::vector<ZipEntry> entries;
  std::size_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw_name = zip_get_name(za.get(), index, ZIP_FL_ENC_GUESS);
    if (raw_name == nullptr) throw ZipError(std::string("damaged archive: ") + zip_strerror(za.get()));
    std::string name = raw_name;
    if (!name.empty() && name.back() == '/') continue;  // directory entry
    // The subtraction cannot wrap, since each entry is held to what was left of the total. With
    // limits of 10 bytes per entry and 15 in total, a first entry of 8 leaves the second a cap of
    // min(10, 7) = 7.
    const std::size_t cap = std::min(limits.max_entry_bytes, limits.max_total_bytes - total);
    std::string bytes = read_entry(za.get(), index, name, cap);
    total += bytes.size();
    entries.push_back({std::move(name), std::move(bytes)});
  }
  return entries;
}

std::optional<std::string> read_zip_entry(const fs::path& path, const std::string& name, const ZipLimits& limits) {
  Archive za = open_archive(path);
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  if (count < 0 || static_cast<std::size_t>(count) > limits.max_entries)
    throw ZipError("too many entries in the archive");
  const zip_int64_t index = zip_name_locate(za.get(), name.c_str(), ZIP_FL_ENC_GUESS);
  if (index < 0) return std::nullopt;
  return read_entry(za.get(), static_cast<zip_uint64_t>(index), name,
                    std::min(limits.max_entry_bytes, limits.max_total_bytes));
}

std::string write_zip(const std::vector<ZipEntry>& entries) {
  zip_error_t err;
  zip_error_init(&err);
  Source memory(zip_source_buffer_create(nullptr, 0, 0, &err));
  if (!memory) throw ZipError(std::string("cannot make an archive in memory: ") + zip_error_strerror(&err));
  Archive za(zip_open_from_source(memory.get(), ZIP_TRUNCATE, &err));
  if (!za) throw ZipError(std::string("cannot make an archive in memory: ") + zip_error_strerror(&err));
  // Without this second reference, closing the archive would free the source and leave `memory`
  // dangling.
  zip_source_keep(memory.get());  // the archive takes a reference; we read the result after closing

  for (const ZipEntry& entry : entries) {
    // The source points into entry.bytes without copying, and the final 0 tells libzip not to free
    // that buffer. `entries` must therefore stay unchanged until zip_close has read them.
    zip_source_t* src = zip_source_buffer(za.get(), entry.bytes.data(), entry.bytes.size(), 0);
    const zip_int64_t index = src == nullptr ? -1 : zip_file_add(za.get(), entry.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add takes the source over only when it succeeds; after a failure it still has to
      // be freed here.
      if (src != nullptr) zip_source_free(src);
      throw ZipError("cannot add " + entry.name + ": " + zip_strerror(za.get()));
    }
    // The fastest deflate level: documents are small next to what it saves
    // in time on large ones.
    zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  // The entries are compressed and written here, not when they are added. On failure the archive
  // still exists, and `za` discards it during the throw.
  if (zip_close(za.get()) != 0) throw ZipError(std::string("cannot write the archive: ") + zip_strerror(za.get()));
  za.release();  // zip_close freed it

  zip_stat_t st;
  if (zip_source_stat(memory.get(), &st) != 0 || zip_source_open(memory.get()) != 0)
    throw ZipError("cannot read the archive back from memory");
  std::string bytes(static_cast<std::size_t>(st.size), '\0');
  const zip_int64_t n = zip_source_read(memory.get(), bytes.data(), bytes.size());
  zip_source_close(memory.get());
  // A short read counts as a failure too, as the rest of `bytes` would still be the zeros it was
  // filled with.
  if (n < 0 || static_cast<std::size_t>(n) != bytes.size()) throw ZipError("cannot read the archive back from memory");
  return bytes;
}

}  // namespace tavelio
