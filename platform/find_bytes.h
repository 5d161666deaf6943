// Searching bytes for bytes, as the C library's memmem does where it has
// one: much faster than std::string_view::find on UTF-8 Japanese, where
// find stops at every match of the first byte (0xE3 leads nearly every
// character).
#pragma once

#include <string_view>

namespace tavelio {

// The position of the first `needle` in `haystack`, or
// std::string_view::npos. An empty needle is found at 0. Any thread.
std::size_t find_bytes(std::string_view haystack, std::string_view needle);

}  // namespace tavelio
