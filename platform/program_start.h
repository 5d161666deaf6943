// What the program takes from the system as it starts, made the same on
// every platform: its arguments as UTF-8, standard streams that carry bytes
// unchanged, and on Windows no console window of its own behind the main
// window. Call from main, before anything reads or writes the streams.
#pragma once

#include <string>
#include <vector>

namespace tavelio {

// The command-line arguments, the program's name first. Linux: argv as it
// is. Windows: the UTF-16 command line (GetCommandLineW, split by
// CommandLineToArgvW) in UTF-8, since main's argv holds the ANSI code
// page's rendering, which loses any character outside it.
std::vector<std::string> program_arguments(int argc, char** argv);

// Standard input, output and error in binary mode: on Windows the C runtime
// would otherwise turn "\n" into CR LF on the way out and end input at a
// Ctrl+Z byte. A Windows console is switched to UTF-8 output while the
// program runs. Nothing to do on Linux.
void use_binary_standard_streams();

// For the window: on Windows, closes the console window that was made for
// this program alone (started from Explorer rather than from a console),
// which would otherwise stay open behind the window. A console shared with
// a shell, or a program without one, is left as it is. Nothing on Linux.
void release_own_console();

}  // namespace tavelio
