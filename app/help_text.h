#pragma once

#include <string>

namespace tavelio {

inline constexpr const char* kContactAddress = "support@tavelio.example";

// The 24 lines the message pane shows at start-up, each ending in "\n".
std::string help_text();

}  // namespace tavelio
