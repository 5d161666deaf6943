#include "platform/file_stamp.h"

#include <windows.h>

#include "platform/unique_handle.h"

namespace tavelio {

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  // Attributes only, shared with every other opener, so that taking a stamp
  // never stands in the way of a save. Links are followed, as stat() does.
  const UniqueHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  const auto join = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
  // The volume and the file index name the file as device and inode do.
  // FILETIME counts 100 ns since 1601; only differences matter here.
  return FileStamp{info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
                   static_cast<std::int64_t>(join(info.nFileSizeHigh, info.nFileSizeLow)),
                   static_cast<std::int64_t>(join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)) * 100};
}

}  // namespace tavelio
