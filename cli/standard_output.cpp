/*
 * Remembers the first failed write to standard output in a process-wide variable, so that the
 * final check can still give its reason after later calls have changed errno.
 */
#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavelio {
namespace {

int first_error = 0;  // errno of the first write that failed

}  // namespace

void write_stdout(std::string_view bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  if ((std::fflush(stdout) != 0 || !written) && first_error == 0) first_error = errno;
}

int status_with_output_checked(int status) {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout) && first_error == 0) return status;
  // An earlier stdio failure may have left only the stream's error flag, hence the plain "write
  // error".
  const int error = first_error != 0 ? first_error : errno;
  std::fprintf(stderr, "tavelio: cannot write standard output: %s\n", error != 0 ? std::strerror(error) : "write error");
  return status == 0 ? 1 : status;
}

}  // namespace tavelio
