// How a run of the program ends: what the window and the command line
// hand back to main().
#pragma once

namespace tavelio {

struct ProgramEnd {
  int status = 0;  // the process's exit status
  // The window was closed while a job kept running past the grace time (a
  // long kana reading, say). Its files are written atomically, so ending
  // the process under it is safe, while destroying what it uses is not: the
  // caller must end the process at once, without destructors.
  bool job_still_running = false;
};

}  // namespace tavelio
