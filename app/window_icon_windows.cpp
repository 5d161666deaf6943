#include <cstdio>

#include "app/window_icon.h"
#include "platform/ico_file.h"
#include "platform/path_text.h"

namespace tavelio {

// Windows reads the .ico file itself and picks from it the size each place
// wants (title bar, taskbar, Alt+Tab), so the file goes to Tk as it is. It
// is set on the main window, the program's only toplevel (its file dialog
// is the system's). Set with Tk's class-wide -default form instead, the
// 16-pixel picture Wine takes for the title bar comes out garbled.
bool set_window_icon(TkInterp& tk, const std::filesystem::path& ico) {
  try {
    // Tk reads the whole file: one over the icon size bound is refused
    // before that, as on X11.
    read_ico_file(ico);
    tk.call({"wm", "iconbitmap", ".", utf8_from_path(ico)});
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "starting without a window icon: %s: %s\n", utf8_from_path(ico).c_str(), e.what());
    return false;
  }
}

}  // namespace tavelio
