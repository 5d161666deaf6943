// The program without a command: the window.
#pragma once

#include "cli/command_line.h"

namespace tavelio {

// Makes the window and runs it; returns when it is closed.
ProgramEnd run_window();

}  // namespace tavelio
