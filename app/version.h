#pragma once

#include <string_view>

namespace tavelio {

// The window title, and what `tavelio --version` prints.
inline constexpr std::string_view version_num = "Tavelio v2.1";

}  // namespace tavelio
