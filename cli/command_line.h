// The command line: no argument opens the window; a subcommand runs headless.
#pragma once

#include <string>
#include <vector>

namespace tavelio {

struct ProgramEnd {
  int status = 0;  // the process's exit status
  // The window was closed while a job kept running past the grace time (a
  // long kana reading, say). Its files are written atomically, so ending
  // the process under it is safe, while destroying what it uses is not: the
  // caller must end the process at once, without destructors.
  bool job_still_running = false;
};

// `args` are the command-line arguments in UTF-8, the program's name first
// (program_start.h).
ProgramEnd run_tavelio(const std::vector<std::string>& args);

}  // namespace tavelio
