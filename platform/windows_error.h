// Windows' own words for an error code (GetLastError), for messages.
// Windows only.
#pragma once

#include <string>

namespace tavelio {

// The system's message for `code` in UTF-8, without the trailing line
// break; "error N" when the system has none.
std::string windows_error_text(unsigned long code);

// windows_error_text(GetLastError()), read before anything else can change it.
std::string last_windows_error_text();

}  // namespace tavelio
