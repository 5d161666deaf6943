// The commands' standard output: written as it comes, and checked once at
// the end, as cat and sort do, so that output lost to a full disk or a
// closed file is the command's failure rather than a silent success.
#pragma once

#include <string_view>

namespace tavelio {

// Writes `bytes` to standard output and flushes them. A failure is kept for
// status_with_output_checked(). Main thread.
void write_stdout(std::string_view bytes);

// `status` when everything written to standard output (through
// write_stdout or stdio) is out; otherwise says so on standard error, with
// the system's reason, and returns 1 (or `status`, when that is already a
// failure). Main thread, once, when the command ends.
int status_with_output_checked(int status);

}  // namespace tavelio
