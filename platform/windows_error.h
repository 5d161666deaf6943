// Windows' own words for an error code (GetLastError), for messages.
// Windows only.
#pragma once

#include <string>
#include <string_view>

namespace tavelio {

// The system's message for `code` in UTF-8, without the trailing line
// break; "error N" when the system has none. Read with its inserts
// ignored: a message that names its subject ("%1 is not a valid
// application") keeps the "%1" as it is.
std::string windows_error_text(unsigned long code);

// The same, with `file_name` in place of each "%1" (the one insert the
// messages about a file have), for a message about that file.
std::string windows_error_text(unsigned long code, std::string_view file_name);

// windows_error_text(GetLastError()), read before anything else can change it.
std::string last_windows_error_text();
std::string last_windows_error_text(std::string_view file_name);

}  // namespace tavelio
