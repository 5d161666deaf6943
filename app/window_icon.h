// The window's icon, from the program's .ico file: X11's side in
// window_icon_x11.cpp (every picture the file holds, as photos), Windows'
// in window_icon_windows.cpp (the file itself, which Windows reads).
#pragma once

#include <filesystem>

#include "app/tk_interp.h"

namespace tavelio {

// Sets the main window's icon from the .ico file; false (and a diagnostic
// on standard error) when it cannot. GUI thread.
bool set_window_icon(TkInterp& tk, const std::filesystem::path& ico);

}  // namespace tavelio
