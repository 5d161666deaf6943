/*
 * Reads the arguments from the process's own command line, ignoring main's, and leaves all stream
 * work to the console relay.
 */
#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "platform/console_relay_windows.h"
#include "platform/program_start.h"
#include "platform/utf8.h"

namespace tavelio {

std::vector<std::string> program_arguments(int, char**) {
  int count = 0;
  // One LocalFree releases the array and its strings together, on every return.
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> args(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  std::vector<std::string> out;
  // A failed split gives an empty list, without even the program's name.
  if (!args) return out;
  for (int i = 0; i < count; ++i) {
    const std::wstring_view arg(args.get()[i]);
    out.push_back(utf8_from_utf16(std::u16string(arg.begin(), arg.end())));
  }
  return out;
}

void set_up_standard_streams() {
  attach_parent_console();
  relay_console_streams();
}

bool is_terminal(std::FILE* stream) { return stream_was_console(stream); }

void finish_standard_streams() { end_console_relay(); }

}  // namespace tavelio
