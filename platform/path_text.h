// File names as the program's text.
//
// Everything the program shows or is given as text (the window, the command
// line, messages, the job's settings) is UTF-8, and a file name crosses
// between that text and std::filesystem::path only through these two. On
// Windows a path made from a std::string, and path::string(), go through
// the ANSI code page, which cannot hold every name (a Korean folder under a
// Japanese code page), and libstdc++ throws on what it cannot convert; here
// the conversion goes through UTF-16 instead. On Linux a name is bytes on
// both sides and nothing is converted, so a name that is not UTF-8 still
// opens. Pure; any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavelio {

// The path named by `text`. On Windows malformed UTF-8 becomes U+FFFD.
std::filesystem::path path_from_utf8(std::string_view text);

// The name of `path` as text: its bytes on Linux, its UTF-16 name in UTF-8
// on Windows (an unpaired surrogate becomes U+FFFD).
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace tavelio
