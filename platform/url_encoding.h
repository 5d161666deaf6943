#pragma once

#include <string>
#include <string_view>

namespace tavelio {

// UTF-8 bytes of `text`: ASCII letters, digits and "-._~" as they are, every
// other byte as "%" and two upper-case hex digits.
std::string percent_encode(std::string_view text);

}  // namespace tavelio
