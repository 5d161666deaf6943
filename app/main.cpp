#include <cstdio>
#include <cstdlib>

#include "app/cli_commands.h"
#include "app/command_line.h"

int main(int argc, char** argv) {
  const int status = tavelio::run_tavelio(argc, argv);
  if (tavelio::window_abandoned_a_job()) {
    std::fflush(nullptr);
    std::_Exit(status);  // a job thread still runs: no destructors under it
  }
  return status;
}
