// What the program takes from the system as it starts, made the same on
// every platform: its arguments as UTF-8 and standard streams that carry
// bytes unchanged, which on Windows show as text on a console. Call from
// main, before anything reads or writes the streams.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tavelio {

// The command-line arguments, the program's name first. Linux: argv as it
// is. Windows: the UTF-16 command line (GetCommandLineW, split by
// CommandLineToArgvW) in UTF-8, since main's argv holds the ANSI code
// page's rendering, which loses any character outside it.
std::vector<std::string> program_arguments(int argc, char** argv);

// Nothing to do on Linux. On Windows:
// - A program started from a console joins it, so that Ctrl+C typed there
//   reaches it, and takes it for each standard stream it was not given
//   (tavelio.exe is a windowed program, which cmd does not hand its own;
//   tavelio.com hands it all of its own): a command's output and the
//   window's diagnostic lines show in the console it was started from, and
//   typed input is read from it (console_input.h). Started from Explorer,
//   there is none to join.
// - Standard input, output and error go in binary mode: the C runtime
//   would otherwise turn "\n" into CR LF on the way out and end input at a
//   Ctrl+Z byte.
// - Output to a file or a pipe stays the UTF-8 bytes written. Output to a
//   console is written as text (WriteConsoleW) by a thread of the program,
//   whole characters at a time, in the order written to either stream: the
//   runtime would hand a console one byte at a time, and the console would
//   show each piece of a character as a box.
void set_up_standard_streams();

// Whether `stream` (stdout or stderr) was a terminal or console when the
// program started, whatever it is redirected to since.
bool is_terminal(std::FILE* stream);

// Writes out what is still on its way to the console. Runs by itself at
// exit; call it before ending the process any other way (std::_Exit).
// Nothing on Linux. Main thread only.
void finish_standard_streams();

}  // namespace tavelio
