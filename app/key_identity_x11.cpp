// Key identity on X11: the keysyms of the pressed key code on the active
// layout, read through XKB, so that modifiers never change the identity.
#include <X11/XKBlib.h>
#include <tk.h>

#include "app/key_identity.h"
#include "app/tk_interp.h"
#include "app/tk_library.h"

namespace tavelio {
namespace {

// Xlib comes with Tk, which is opened only for the window, so its
// functions are looked up there rather than linked into every run.
struct XkbFunctions {
  decltype(&XkbGetState) get_state = reinterpret_cast<decltype(&XkbGetState)>(tk_library_symbol("XkbGetState"));
  decltype(&XkbKeycodeToKeysym) keycode_to_keysym =
      reinterpret_cast<decltype(&XkbKeycodeToKeysym)>(tk_library_symbol("XkbKeycodeToKeysym"));
};

const XkbFunctions& xkb() {
  static const XkbFunctions functions;
  if (functions.get_state == nullptr || functions.keycode_to_keysym == nullptr)
    throw TkError("Xlib's keyboard functions are missing");
  return functions;
}

}  // namespace

std::string key_identity(TkInterp& tk, int keycode) {
  const Tk_Window main = Tk_MainWindow(tk.raw());
  if (main == nullptr || keycode < 0 || keycode > 255) return "";
  Display* display = Tk_Display(main);
  // The group (layout) active now; the modifiers are left out on purpose.
  XkbStateRec state{};
  const unsigned int group = xkb().get_state(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
  const auto code = static_cast<KeyCode>(keycode);
  const auto level = [&](int n) {
    const KeySym in_group = xkb().keycode_to_keysym(display, code, static_cast<int>(group), n);
    // A key with fewer groups than the layout (the keypad, say) has its
    // symbols in the first group.
    return in_group != NoSymbol || group == 0 ? in_group : xkb().keycode_to_keysym(display, code, 0, n);
  };
  return identity_from_keysyms(level(0), level(1));
}

}  // namespace tavelio
