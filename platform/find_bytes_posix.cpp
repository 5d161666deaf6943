/*
 * Leaves the search to memmem and turns its pointer into an offset.
 */
#include "platform/find_bytes.h"

#include <string.h>

namespace tavelio {

std::size_t find_bytes(std::string_view haystack, std::string_view needle) {
  const void* hit = memmem(haystack.data(), haystack.size(), needle.data(), needle.size());
  // No match is null; a hit at data() + 3 gives 3.
  return hit == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
}

}  // namespace tavelio
