// Zip archives as lists of named byte strings (libzip underneath).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavelio {

class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An entry unpacks past its limit (a ZipError too).
class ZipTooLarge : public ZipError {
 public:
  using ZipError::ZipError;
};

struct ZipEntry {
  std::string name;
  std::string bytes;
};

struct ZipLimits {
  std::size_t max_entries;
  std::size_t max_entry_bytes;  // uncompressed, whatever the header claims
  std::size_t max_total_bytes;
};

// Reads every file entry of the archive at `path`, in archive order.
// Throws ZipError when the file is not a zip archive, is damaged, or unpacks
// past `limits`.
std::vector<ZipEntry> read_zip(const std::filesystem::path& path, const ZipLimits& limits);

// Reads only the file entry named `name`; nothing when the archive has no
// such entry. Throws as read_zip, `limits` applying to that entry.
std::optional<std::string> read_zip_entry(const std::filesystem::path& path, const std::string& name,
                                          const ZipLimits& limits);

// The bytes of a new deflate-compressed archive holding `entries` in order.
std::string write_zip(const std::vector<ZipEntry>& entries);

}  // namespace tavelio
