// Plain string replacement on UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace tavelio {

// Replaces every non-overlapping occurrence of `from`, scanning left to
// right, with `to`. Byte-wise search is exact for UTF-8 because no
// character's encoding starts inside another's. `from` must not be empty.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

}  // namespace tavelio
