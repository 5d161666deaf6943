#include "platform/open_file.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "platform/path_text.h"
#include "platform/pending_launches.h"
#include "platform/windows_argument.h"
#include "platform/windows_error.h"

namespace tavelio {
namespace {

void report(const char* what, const std::filesystem::path& path, const std::string& why) {
  std::fprintf(stderr, "tavelio: cannot %s %s: %s\n", what, utf8_from_path(path).c_str(), why.c_str());
}

// ShellExecuteExW may wait for the application (a DDE conversation), and
// the shell wants COM on the thread that calls it: it runs on a thread of
// its own, as Explorer's double click would run it.
void shell_open(const std::filesystem::path& path) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // NOASYNC: the launch is done when the call returns. FLAG_NO_UI: a file
  // type without an application is reported on standard error, as on
  // Linux, rather than in a dialog that a command-line run (which waits
  // for its launches) would wait on.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = path.c_str();
  info.nShow = SW_SHOWNORMAL;
  // The shell's messages name the file as "%1" ("%1 is not a valid Win32
  // application" for a type without an application).
  if (!ShellExecuteExW(&info)) {
    report("open", path, last_windows_error_text(utf8_from_path(path.filename())));
    launch_failed(path);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  launch_finished();
}

std::wstring explorer_path() {
  wchar_t dir[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"explorer.exe";
  return std::wstring(dir, n) + L"\\explorer.exe";
}

}  // namespace

bool open_with_default_application(const std::filesystem::path& path) {
  launch_started();
  try {
    std::thread(shell_open, path).detach();
  } catch (const std::system_error&) {
    shell_open(path);  // no thread to spare: launch from here
  }
  return true;
}

bool open_directory(const std::filesystem::path& path) {
  // explorer.exe by its full name, the folder its only argument; no shell
  // reads the line.
  const std::wstring program = explorer_path();
  std::wstring command_line = quoted_windows_argument(program) + L" " + quoted_windows_argument(path.lexically_normal().make_preferred().wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    report("start explorer for", path, last_windows_error_text());
    launch_failed(path);
    return false;
  }
  // Explorer goes its own way; nothing waits for it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace tavelio
