#include "convert/text_replace.h"

#include <string.h>

#ifdef _WIN32
#include <algorithm>
#include <functional>
#endif

namespace tavelio {

#ifdef _WIN32
namespace {

// MinGW's C library has no memmem; a skip-table search does what it does.
const void* memmem(const void* haystack, std::size_t haystack_size, const void* needle, std::size_t needle_size) {
  const auto* h = static_cast<const char*>(haystack);
  const auto* n = static_cast<const char*>(needle);
  const char* hit = std::search(h, h + haystack_size, std::boyer_moore_horspool_searcher(n, n + needle_size));
  return hit == h + haystack_size && needle_size != 0 ? nullptr : hit;
}

}  // namespace
#endif

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  // memmem rather than string_view::find: find stops at every match of the
  // first byte, and 0xE3 leads nearly every Japanese character in UTF-8.
  std::string out;
  std::size_t start = 0;  // copied up to here
  while (const void* hit = memmem(text.data() + start, text.size() - start, from.data(), from.size())) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (out.empty()) out.reserve(text.size() + text.size() / 8);
    out.append(text, start, at - start);
    out += to;
    start = at + from.size();
  }
  if (start == 0) return std::string(text);
  out.append(text, start);
  return out;
}

}  // namespace tavelio
