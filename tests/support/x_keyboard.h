// A private X server (Xvfb) for one test, so that changing its keyboard
// layout touches no other test, and real key presses sent to it through
// the XTEST extension: the server turns them into key events exactly as it
// does for a physical keyboard.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>

struct _XDisplay;

namespace tavelio::test {

class PrivateDisplay {
 public:
  // Starts Xvfb on a free display number (start_xvfb); throws when it cannot.
  PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  ~PrivateDisplay();
  const std::string& name() const { return name_; }  // ":N"
  // Sets the keyboard layout with setxkbmap ("us" with model "pc105", "jp"
  // with "jp106"). Connections opened before keep the old key map.
  void set_layout(const std::string& layout, const std::string& model);

 private:
  pid_t pid_ = -1;
  std::string name_;
};

class XKeyboard {
 public:
  // Opens the display; throws when it cannot or XTEST is missing.
  explicit XKeyboard(const std::string& display);
  XKeyboard(const XKeyboard&) = delete;
  XKeyboard& operator=(const XKeyboard&) = delete;
  ~XKeyboard();

  // Presses the keys that carry these keysyms (named as in keysymdef.h,
  // "c", "Shift_L", "KP_1") in order, then releases them in reverse.
  void chord(std::initializer_list<const char*> keysyms);
  void tap(const char* keysym) { chord({keysym}); }
  // The key code of the key that carries `keysym` on the active layout.
  int keycode(const char* keysym);

 private:
  std::string name_;
  _XDisplay* display_ = nullptr;
};

}  // namespace tavelio::test
