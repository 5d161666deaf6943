// Where the running program lives.
#pragma once

#include <filesystem>

namespace tavelio {

// The directory that holds the running executable, resolved from the
// executable's own path (never from the current directory). Throws
// std::runtime_error when the system cannot tell.
std::filesystem::path application_directory();

}  // namespace tavelio
