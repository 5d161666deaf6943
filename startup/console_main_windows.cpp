// tavelio.com: the console's way into tavelio.exe. tavelio.exe is a
// windowed program, so that a double click shows no console; but cmd.exe
// waits for a windowed program only in a batch file: typed at its prompt,
// `tavelio reading` would give the prompt back at once and the typed text
// to cmd. cmd finds tavelio.com before tavelio.exe (PATHEXT lists .COM
// first), and waits for it as for any console program: this program starts
// tavelio.exe from its own folder with the same command line, waits for it
// and ends with its exit status.
//
// A launcher rather than the whole program linked a second time as a console
// program. Measured: this program is 260 KB (120 KB packed in the zip, of
// which the icon is 26 KB), tavelio.exe 3.4 MB (1.4 MB packed), which a
// second link would have added to the package; starting through it costs
// some 20 ms. And the work is done by one program in every case, typed or
// double-clicked, with one set of tests. The child is given the streams
// this program was given, and joins its console (program_start.h): it
// reads typed text as text, writes to the console through its relay, and
// Ctrl+C reaches it as it reaches this program.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/windows_argument.h"

namespace {

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// Standard stream `which` as the child gets it: an inheritable copy of what
// this program was given, console or file or pipe, or nothing.
HANDLE stream_for_child(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (h == nullptr || h == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// This program's own path; empty when the system cannot say.
std::wstring own_path() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) return name.substr(0, n);
    name.resize(name.size() * 2);
  }
}

std::wstring error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (n == 0 || buffer == nullptr) return L"error " + std::to_wstring(code);
  std::wstring text(buffer, n);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  return text;
}

// A line on standard error: text on a console, UTF-8 into a file or pipe,
// as tavelio.exe writes its own.
void say(const std::wstring& line) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (is_console(err)) {
    WriteConsoleW(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  const int n = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return;
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), n, nullptr, nullptr);
  WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Ctrl+C and Ctrl+Break go to every program on the console, the child too,
// which decides what they do; this one waits for its answer, the exit
// status. Closing the console ends both as usual.
BOOL WINAPI leave_interrupt_to_child(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

// A job that ends the child with this program: a caller that kills
// tavelio.com (a script's time limit) would otherwise leave tavelio.exe
// running, holding its files and pipes. Programs the child starts (a
// player) break away and live on. Null where jobs cannot be had.
HANDLE job_ending_child_with_launcher() {
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

// Whether this program has a console of its own, made for it alone: a
// double click in Explorer, not a command typed in a console.
bool console_made_for_this_program() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

}  // namespace

int main() {
  const std::wstring self = own_path();
  const std::size_t folder_end = self.find_last_of(L"\\/");
  if (folder_end == std::wstring::npos) {
    say(L"tavelio: cannot find the folder of tavelio.com: " + error_text(GetLastError()) + L"\n");
    return 1;
  }
  const std::wstring program = self.substr(0, folder_end + 1) + L"tavelio.exe";
  std::wstring command_line = tavelio::windows_command_line_for(program, GetCommandLineW());

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  if (console_made_for_this_program()) {
    // Opened from Explorer, the window is all there is to show: the console
    // made for this program goes, and the child finds none to attach to.
    FreeConsole();
  } else {
    startup.hStdInput = stream_for_child(STD_INPUT_HANDLE);
    startup.hStdOutput = stream_for_child(STD_OUTPUT_HANDLE);
    startup.hStdError = stream_for_child(STD_ERROR_HANDLE);
  }
  SetConsoleCtrlHandler(leave_interrupt_to_child, TRUE);
  const HANDLE job = job_ending_child_with_launcher();
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &child)) {
    const DWORD code = GetLastError();
    say(L"tavelio: cannot start " + program + L": " + error_text(code) + L"\n");
    return 1;
  }
  // In the job before it runs a single instruction (or starts anything).
  if (job != nullptr) AssignProcessToJobObject(job, child.hProcess);
  ResumeThread(child.hThread);
  CloseHandle(child.hThread);
  for (const HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
    if (h != nullptr) CloseHandle(h);

  DWORD status = 1;
  if (WaitForSingleObject(child.hProcess, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(child.hProcess, &status)) status = 1;
  // ExitProcess, not return: a status such as 0xC000013A (ended by Ctrl+C)
  // is no int main could return on every runtime.
  ExitProcess(status);
}
