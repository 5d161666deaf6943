#include "platform/console_relay_windows.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/unique_handle.h"

namespace tavelio {
namespace {

// A handle that is there and names something in this process: a stream
// handed over that names nothing counts as missing, and the console takes
// its place.
bool present(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  SetLastError(NO_ERROR);
  return GetFileType(h) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return present(h) && GetConsoleMode(h, &mode) != 0;
}

// Opens CONIN$ or CONOUT$ of the attached console as C runtime descriptor
// `fd` and as the process's standard handle `which`.
void use_console_for(int fd, DWORD which, const wchar_t* device, int access) {
  const HANDLE h = CreateFileW(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (!present(h)) return;
  const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(h), access | _O_BINARY);
  if (opened < 0) {
    CloseHandle(h);
    return;
  }
  if (opened != fd) {
    _dup2(opened, fd);
    _close(opened);
  }
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

// The number of leading bytes of `bytes` that end on a character boundary:
// a UTF-8 sequence cut short at the end waits for its remaining bytes.
std::size_t whole_characters(std::string_view bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

void write_console(HANDLE console, std::string_view bytes) {
  if (bytes.empty()) return;
  // Malformed bytes become U+FFFD, as the console would show them anyway.
  const int wide = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (wide <= 0) return;
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), wide);
  // In pieces: older consoles refuse one call of more than about 64 KB.
  constexpr std::size_t kPiece = 8192;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t count = std::min(kPiece, text.size() - at);
    if (count < text.size() - at && IS_HIGH_SURROGATE(text[at + count - 1])) --count;  // keep a pair together
    DWORD written = 0;
    if (!WriteConsoleW(console, text.data() + at, static_cast<DWORD>(count), &written, nullptr) || written == 0)
      return;  // the console went away: the rest is dropped, the pipe still drained
    at += written;
  }
}

// Lives until the process ends; the console handle is the process's own
// standard handle, never closed.
struct Relay {
  HANDLE console = nullptr;
  UniqueHandle read_end;
  UniqueHandle thread;
  int fds[2] = {-1, -1};
  int fd_count = 0;
  bool ended = false;
};

Relay g_relay;
bool g_stdout_console = false;
bool g_stderr_console = false;

DWORD WINAPI relay_to_console(void*) {
  std::string pending;
  char block[16384];
  DWORD n = 0;
  while (ReadFile(g_relay.read_end.get(), block, sizeof block, &n, nullptr) && n > 0) {
    pending.append(block, n);
    const std::size_t whole = whole_characters(pending);
    write_console(g_relay.console, std::string_view(pending).substr(0, whole));
    pending.erase(0, whole);
  }
  write_console(g_relay.console, pending);  // a character cut short at the very end
  return 0;
}

void at_exit() { end_console_relay(); }

}  // namespace

void attach_parent_console() {
  const bool in = present(GetStdHandle(STD_INPUT_HANDLE));
  const bool out = present(GetStdHandle(STD_OUTPUT_HANDLE));
  const bool err = present(GetStdHandle(STD_ERROR_HANDLE));
  // Joined even when every stream was given (redirected): Ctrl+C typed in
  // that console then reaches this program, as it would a console program
  // (tavelio.com, which started it, leaves Ctrl+C to it), and the console's
  // code page can be named when standard input is not UTF-8.
  // Access denied: attached already (Wine attaches a windowed program
  // started by a console program to that console by itself).
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
  if (!in) use_console_for(0, STD_INPUT_HANDLE, L"CONIN$", _O_RDONLY);
  if (!out) use_console_for(1, STD_OUTPUT_HANDLE, L"CONOUT$", _O_WRONLY);
  if (!err) use_console_for(2, STD_ERROR_HANDLE, L"CONOUT$", _O_WRONLY);
}

void relay_console_streams() {
  // A stream without a handle (a program started detached) has no number;
  // the C runtime would treat setting its mode as a fatal misuse.
  for (std::FILE* stream : {stdin, stdout, stderr}) {
    if (const int fd = _fileno(stream); fd >= 0) _setmode(fd, _O_BINARY);
  }
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  g_stdout_console = is_console(out) && _fileno(stdout) >= 0;
  g_stderr_console = is_console(err) && _fileno(stderr) >= 0;
  if (!g_stdout_console && !g_stderr_console) return;

  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return;  // bytes as they are, then
  UniqueHandle read_owner(read_end);
  // From here the runtime owns the write end.
  const int pipe_fd = _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_WRONLY | _O_BINARY);
  if (pipe_fd < 0) {
    CloseHandle(write_end);
    return;
  }
  // The runtime's descriptors own the standard handles: putting the pipe
  // in their place closes them. The relay and the process's standard
  // handles (for programs it starts) keep copies.
  const auto keep = [](HANDLE h, DWORD which) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) return h;
    SetStdHandle(which, copy);
    return copy;
  };
  const HANDLE kept_out = g_stdout_console ? keep(out, STD_OUTPUT_HANDLE) : out;
  const HANDLE kept_err = g_stderr_console ? (err == out ? kept_out : keep(err, STD_ERROR_HANDLE)) : err;
  if (g_stderr_console && err == out) SetStdHandle(STD_ERROR_HANDLE, kept_out);
  g_relay.console = g_stdout_console ? kept_out : kept_err;
  g_relay.read_end = std::move(read_owner);
  g_relay.thread.reset(CreateThread(nullptr, 0, relay_to_console, nullptr, 0, nullptr));
  if (!g_relay.thread.valid()) {
    _close(pipe_fd);
    g_relay.read_end.close();
    return;
  }
  for (std::FILE* stream : {stdout, stderr}) {
    if (!(stream == stdout ? g_stdout_console : g_stderr_console)) continue;
    const int fd = _fileno(stream);
    std::fflush(stream);
    if (_dup2(pipe_fd, fd) != 0) continue;
    // The runtime's copy is inheritable: a program this one starts (a
    // player) would hold the pipe open and keep the relay from its end.
    SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), HANDLE_FLAG_INHERIT, 0);
    // Unbuffered, so that the console shows both streams in the order
    // written, as a console would without the relay.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    g_relay.fds[g_relay.fd_count++] = fd;
  }
  _close(pipe_fd);
  std::atexit(at_exit);
}

bool stream_was_console(std::FILE* stream) {
  if (stream == stdout) return g_stdout_console;
  if (stream == stderr) return g_stderr_console;
  return false;
}

void end_console_relay() {
  if (!g_relay.thread.valid() || g_relay.ended) return;
  g_relay.ended = true;
  std::fflush(stdout);
  std::fflush(stderr);
  for (int i = 0; i < g_relay.fd_count; ++i) _close(g_relay.fds[i]);
  // A thread still writing after that keeps its handles: the process ends.
  if (WaitForSingleObject(g_relay.thread.get(), 10000) != WAIT_OBJECT_0) return;
  g_relay.thread.close();
  g_relay.read_end.close();
}

}  // namespace tavelio
