// The name by which a C library opens a file: the char* path that its
// fopen() and stat() take (KAKASI's dictionaries, espeak-ng's voice data).
//
// On Linux that is the path's bytes. On Windows the C runtime reads such a
// name in the ANSI code page, which cannot hold every name: a folder under
// a Japanese user name on a Western Windows, or any name with a character
// outside the code page, where the program's UTF-8 code page (its manifest)
// is not in force (Windows before 10 version 1903). Such a name is then
// given by the short (8.3) form the file system keeps for it, which is
// ASCII; a volume that keeps no short names (they can be turned off) has
// none to give. Pure apart from asking the file system; any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace tavelio {

// A name of the existing file or folder `path` that fopen() and stat() of
// the C runtime open, at most `max_bytes` long (a library that copies the
// name into a buffer of its own): the path itself when the ANSI code page
// holds it and it fits, else on Windows its short form when that does.
// Nothing when neither does.
std::optional<std::string> narrow_file_name(const std::filesystem::path& path,
                                            std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

}  // namespace tavelio
