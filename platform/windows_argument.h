// Windows command lines. A Windows program receives its command line as one
// string and splits it itself (CommandLineToArgvW, or the C runtime's
// equivalent), so a program started with CreateProcessW gets a path as one
// argument only if it is quoted by those rules. Pure; portable, so that the
// rules are tested everywhere.
#pragma once

#include <string>
#include <string_view>

namespace tavelio {

// `arg` in double quotes, so that the usual splitting gives it back whole:
// a quote inside is escaped with a backslash, and backslashes are doubled
// where they come before a quote (one inside, or the closing one); other
// backslashes stay as they are.
std::wstring quoted_windows_argument(std::wstring_view arg);

// The command line that starts `program` (a path) with the arguments of
// `command_line` (as GetCommandLineW gives it): `program` quoted in place of
// the name `command_line` starts with, and everything after that name as it
// is, so that a program handing its arguments on hands over exactly what it
// was given. The name is read as the usual splitting reads it: up to the
// next quote when it starts with one (no backslash escapes there), up to the
// first space or tab otherwise.
std::wstring windows_command_line_for(std::wstring_view program, std::wstring_view command_line);

}  // namespace tavelio
