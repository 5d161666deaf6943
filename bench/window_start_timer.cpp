// Starts a program and times it to the mapping of its top-level window, then
// reads its resident memory once it has been idle for a second.
//
//   window_start_timer TITLE COMMAND [ARG...]
//
// prints "<milliseconds to mapped> <idle VmRSS in KiB>". The window is known
// by its title. The X server tells of the mapping (MapNotify on the root
// window) the moment it happens, so nothing is polled; the selection is made
// before the program starts, so no mapping is missed.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool has_title(Display* display, Window window, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return false;
  const bool same = std::strcmp(name, title) == 0;
  XFree(name);
  return same;
}

// Waits for a MapNotify of a window with this title; false after 30 s.
bool wait_for_mapping(Display* display, const char* title) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  const int fd = ConnectionNumber(display);
  while (Clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && has_title(display, event.xmap.window, title)) return true;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval tick{0, 100'000};
    select(fd + 1, &readable, nullptr, nullptr, &tick);
  }
  return false;
}

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TITLE COMMAND [ARG...]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window_start_timer: cannot open the display\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto start = Clock::now();
  if (posix_spawnp(&pid, argv[2], &actions, nullptr, argv + 2, environ) != 0) {
    std::fprintf(stderr, "window_start_timer: cannot start %s\n", argv[2]);
    return 1;
  }
  const bool mapped = wait_for_mapping(display, argv[1]);
  const auto mapped_at = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long rss = resident_kib(pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  if (!mapped) {
    std::fprintf(stderr, "window_start_timer: no window titled '%s' was mapped within 30 s\n", argv[1]);
    return 1;
  }
  const double ms = std::chrono::duration<double, std::milli>(mapped_at - start).count();
  std::printf("%.1f %ld\n", ms, rss);
  return 0;
}
