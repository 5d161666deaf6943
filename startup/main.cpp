#include <cstdio>
#include <cstdlib>

#include "cli/command_line.h"
#include "platform/program_start.h"

int main(int argc, char** argv) {
  tavelio::set_up_standard_streams();
  const tavelio::ProgramEnd end = tavelio::run_tavelio(tavelio::program_arguments(argc, argv));
  if (end.job_still_running) {
    // Only the standard streams: flushing every stream would wait for the
    // lock of one the job is reading (KAKASI's dictionary, say).
    std::fflush(stdout);
    std::fflush(stderr);
    tavelio::finish_standard_streams();
    std::_Exit(end.status);  // a job thread still runs: no destructors under it
  }
  return end.status;
}
