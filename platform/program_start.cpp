#include "platform/program_start.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/utf8.h"
#endif

namespace tavelio {

#ifdef _WIN32

std::vector<std::string> program_arguments(int, char**) {
  int count = 0;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> args(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  std::vector<std::string> out;
  if (!args) return out;
  for (int i = 0; i < count; ++i) {
    const std::wstring_view arg(args.get()[i]);
    out.push_back(utf8_from_utf16(std::u16string(arg.begin(), arg.end())));
  }
  return out;
}

namespace {

UINT g_console_output_code_page = 0;

void restore_console_output_code_page() { SetConsoleOutputCP(g_console_output_code_page); }

}  // namespace

void use_binary_standard_streams() {
  // A stream without a handle (a program started detached) has no number;
  // the C runtime would treat setting its mode as a fatal misuse.
  for (std::FILE* stream : {stdin, stdout, stderr}) {
    if (const int fd = _fileno(stream); fd >= 0) _setmode(fd, _O_BINARY);
  }
  // The bytes written are UTF-8; a console shows them as such only in code
  // page 65001. The console belongs to the shell as well, so its own code
  // page comes back when the program ends.
  const UINT code_page = GetConsoleOutputCP();
  if (code_page != 0 && code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    g_console_output_code_page = code_page;
    std::atexit(restore_console_output_code_page);
  }
}

void release_own_console() {
  // Only this process on the console: Windows made it for the program
  // when Explorer started it.
  DWORD processes[2];
  if (GetConsoleWindow() != nullptr && GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}

#else

std::vector<std::string> program_arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void use_binary_standard_streams() {}

void release_own_console() {}

#endif

}  // namespace tavelio
