/*
 * Passes argv on byte for byte; the streams need no setup or finish, so those functions are empty.
 */
#include "platform/program_start.h"

#include <unistd.h>

namespace tavelio {

std::vector<std::string> program_arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void set_up_standard_streams() {}

bool is_terminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

void finish_standard_streams() {}

}  // namespace tavelio
