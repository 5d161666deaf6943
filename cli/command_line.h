// The command line: no argument opens the window; a subcommand runs headless.
#pragma once

#include <string>
#include <vector>

#include "program/program_end.h"

namespace tavelio {

// `args` are the command-line arguments in UTF-8, the program's name first
// (program_start.h).
ProgramEnd run_tavelio(const std::vector<std::string>& args);

}  // namespace tavelio
