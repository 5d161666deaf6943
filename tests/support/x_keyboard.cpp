#include "tests/support/x_keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "tests/support/process.h"

namespace tavelio::test {

PrivateDisplay::PrivateDisplay() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that crashed
    dup2(fds[1], 3);  // dup2 clears close-on-exec
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + number;
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

XKeyboard::XKeyboard(const std::string& display) : name_(display), display_(XOpenDisplay(display.c_str())) {
  if (display_ == nullptr) throw std::runtime_error("cannot open display " + display);
  int event, error, major, minor;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) throw std::runtime_error("no XTEST on " + display);
}

XKeyboard::~XKeyboard() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

void PrivateDisplay::set_layout(const std::string& layout, const std::string& model) {
  const auto r = run_process({"/usr/bin/setxkbmap", "-display", name_, "-layout", layout, "-model", model});
  if (r.exit_code != 0) throw std::runtime_error("setxkbmap failed: " + r.err);
}

int XKeyboard::keycode(const char* keysym) {
  const KeySym sym = XStringToKeysym(keysym);
  const int code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
  if (code == 0) throw std::runtime_error(std::string("no key carries ") + keysym);
  return code;
}

void XKeyboard::chord(std::initializer_list<const char*> keysyms) {
  std::vector<int> codes;
  for (const char* k : keysyms) codes.push_back(keycode(k));
  for (int code : codes) XTestFakeKeyEvent(display_, static_cast<unsigned>(code), True, CurrentTime);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display_, static_cast<unsigned>(*it), False, CurrentTime);
  XSync(display_, False);
}

}  // namespace tavelio::test
