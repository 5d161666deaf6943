// Files changed the way the system's own programs change them: POSIX calls
// on Linux (open, write, rename, chmod), the Windows API on Windows
// (CreateFileW, WriteFile, MoveFileExW, SetFileAttributesW). For the file
// watcher's tests, whose events depend on how a change is made. Each throws
// std::runtime_error naming the path when the system refuses.
#pragma once

#include <filesystem>
#include <string_view>

namespace tavelio::test::native {

// Creates or truncates `path` and writes `bytes`; an empty `bytes` writes
// nothing. The file is closed on return.
void write_file(const std::filesystem::path& path, std::string_view bytes);

// Renames `from` to `to`, replacing a file at `to`, as an editor saves.
void move_file(const std::filesystem::path& from, const std::filesystem::path& to);

void delete_file(const std::filesystem::path& path);

// Turns an attribute that leaves content and times alone on or off: the
// owner's execute permission on POSIX, read-only on Windows.
void set_attribute(const std::filesystem::path& path, bool on);

}  // namespace tavelio::test::native
