#pragma once

#include <string>

#include "convert/work_files.h"

namespace tavelio {

inline constexpr const char* kContactAddress = "support@tavelio.example";

// The 24 lines the message pane shows at start-up, each ending in "\n".
std::string help_text();

// The help text for a window whose files are `files`: the 24 lines when
// they are beside the program; otherwise (an installed program, whose save
// folder the user cannot guess) four more lines before the contact line,
// naming the save folder, the working files' folder and the speech cache.
std::string help_text(const WorkFiles& files);

}  // namespace tavelio
