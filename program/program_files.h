// The running program's own files: where platform/data_directories.h puts
// them.
#pragma once

#include "convert/work_files.h"

namespace tavelio {

// The files of this run: beside the program when run from its application
// directory, in the user's XDG directories for an installed program (made
// when missing; save/ itself is left to start-up). Throws
// std::runtime_error when the program's own path or the home directory
// cannot be found.
WorkFiles program_work_files();

}  // namespace tavelio
