// What a file is at one moment, cheaply: which file (device and inode; on
// Windows the volume's serial number and the file index), its size and its
// modification time. A file replaced by a rename or
// written again gets another stamp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tavelio {

struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` (symbolic links followed); nothing when
// there is no such file or it cannot be examined. Any thread.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

}  // namespace tavelio
