// One argument of a Windows command line. A Windows program receives its
// command line as one string and splits it itself (CommandLineToArgvW, or
// the C runtime's equivalent), so a program started with CreateProcessW
// gets a path as one argument only if it is quoted by those rules. Pure;
// portable, so that the rules are tested everywhere.
#pragma once

#include <string>
#include <string_view>

namespace tavelio {

// `arg` in double quotes, so that the usual splitting gives it back whole:
// a quote inside is escaped with a backslash, and backslashes are doubled
// where they come before a quote (one inside, or the closing one); other
// backslashes stay as they are.
std::wstring quoted_windows_argument(std::wstring_view arg);

}  // namespace tavelio
