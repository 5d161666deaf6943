// The command line: no argument opens the window; a subcommand runs headless.
#pragma once

namespace tavelio {

// Returns the process's exit status.
int run_tavelio(int argc, char** argv);

}  // namespace tavelio
