// Environment variables as UTF-8 text. On Windows getenv() gives the ANSI
// code page's rendering of a value, which loses a path outside it; these
// read and write the UTF-16 environment instead. Not for use while another
// thread changes the environment.
#pragma once

#include <optional>
#include <string>

namespace tavelio {

// The value of `name`, or nothing when it is not set or empty.
std::optional<std::string> environment_variable(const char* name);

}  // namespace tavelio
