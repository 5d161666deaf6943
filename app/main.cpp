#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"

int main(int argc, char** argv) {
  const tavelio::ProgramEnd end = tavelio::run_tavelio(argc, argv);
  if (end.job_still_running) {
    std::fflush(nullptr);
    std::_Exit(end.status);  // a job thread still runs: no destructors under it
  }
  return end.status;
}
