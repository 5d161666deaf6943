#include "platform/find_bytes.h"

#include <algorithm>
#include <functional>

namespace tavelio {

// MinGW's C library has no memmem; a skip-table search does what it does.
std::size_t find_bytes(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return 0;
  const auto hit = std::search(haystack.begin(), haystack.end(),
                               std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
  return hit == haystack.end() ? std::string_view::npos : static_cast<std::size_t>(hit - haystack.begin());
}

}  // namespace tavelio
