// Key identity on X11: the keysyms of the pressed key code on the active
// layout, read through XKB, so that modifiers never change the identity.
#include <X11/XKBlib.h>
#include <tk.h>

#include "app/key_identity.h"
#include "app/tk_interp.h"

namespace tavelio {

std::string key_identity(TkInterp& tk, int keycode) {
  const Tk_Window main = Tk_MainWindow(tk.raw());
  if (main == nullptr || keycode < 0 || keycode > 255) return "";
  Display* display = Tk_Display(main);
  // The group (layout) active now; the modifiers are left out on purpose.
  XkbStateRec state{};
  const unsigned int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
  const auto code = static_cast<KeyCode>(keycode);
  const auto level = [&](int n) {
    const KeySym in_group = XkbKeycodeToKeysym(display, code, static_cast<int>(group), n);
    // A key with fewer groups than the layout (the keypad, say) has its
    // symbols in the first group.
    return in_group != NoSymbol || group == 0 ? in_group : XkbKeycodeToKeysym(display, code, 0, n);
  };
  return identity_from_keysyms(level(0), level(1));
}

}  // namespace tavelio
