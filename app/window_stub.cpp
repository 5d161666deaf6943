/*
 * Opens no window: running it only prints a diagnostic on standard error and returns 1.
 */
#include <cstdio>

#include "app/cli_commands.h"

namespace tavelio {

int run_window() {
  std::fputs("tavelio: the window is not available in this build\n", stderr);
  return 1;
}

}  // namespace tavelio
