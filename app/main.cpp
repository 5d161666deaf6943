/*
 * Turns the arguments into strings, sets up the standard streams, runs the program and returns its
 * status, skipping destructors if a job is still running.
 */
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "platform/program_start.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = tavelio::program_arguments(argc, argv);
  tavelio::set_up_standard_streams(arguments.size() > 1);
  const tavelio::ProgramEnd end = tavelio::run_tavelio(arguments);
  if (end.job_still_running) {
    // _Exit does not flush stdio buffers, so this must come first.
    std::fflush(nullptr);
    tavelio::finish_standard_streams();
    std::_Exit(end.status);  // a job thread still runs: no destructors under it
  }
  return end.status;
}
