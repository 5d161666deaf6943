/*
 * Runs a private X server and types on it through XTEST. PrivateDisplay owns the server process,
 * XKeyboard a client connection to it. Set the layout before making the XKeyboard, and destroy the
 * XKeyboard before the display, because Xlib ends the program when its server vanishes.
 */
#include "tests/support/x_keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/xvfb_server.h"

namespace tavelio::test {

PrivateDisplay::PrivateDisplay() {
  const XvfbProcess server = start_xvfb();
  pid_ = server.pid;
  name_ = server.display;
}

PrivateDisplay::~PrivateDisplay() {
  // kill() with -1 would signal every process it may reach, so the initial pid_ must not get
  // there.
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
  // XKeysymToKeycode finds the key, not the shift state: "A" and "a" give the same code, and the
  // caller adds "Shift_L".
  const int code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
  if (code == 0) throw std::runtime_error(std::string("no key carries ") + keysym);
  return code;
}

void XKeyboard::chord(std::initializer_list<const char*> keysyms) {
  std::vector<int> codes;
  // All codes are looked up before the first press, so an unknown keysym throws with no key left
  // down.
  for (const char* k : keysyms) codes.push_back(keycode(k));
  for (int code : codes) XTestFakeKeyEvent(display_, static_cast<unsigned>(code), True, CurrentTime);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display_, static_cast<unsigned>(*it), False, CurrentTime);
  XSync(display_, False);
}

}  // namespace tavelio::test
