// The screen's resolution as the window sees it, and its changes while the
// window is open: X11's side in screen_dpi_x11.cpp, Windows' in
// screen_dpi_windows.cpp. The window's scale (window_scale.h) is made from it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/tk_interp.h"

namespace tavelio {

// The resolution of the screen the window opens on, in dots per inch: on
// X11 the Xft.dpi resource when the desktop sets one, else the X server's
// (from the screen's size in millimetres, as `tk scaling` has it); on
// Windows the system's (the program declares itself aware of per-monitor
// DPI). GUI thread.
double screen_dpi(TkInterp& tk);

// Makes Tk turn points into pixels at screen_dpi. On X11 Tk hands a font
// size in pixels to Xft as points, worked out with the X server's
// resolution, and Xft turns them back into pixels with Xft.dpi: on a
// desktop that scales by Xft.dpi alone (the server stays at 96), every font
// would come out larger by their ratio, twice too large at 200 %. On
// Windows Tk already uses the system's DPI for both. GUI thread, before any
// font is configured.
void convert_points_at_screen_dpi(TkInterp& tk);

// The width of the system's scroll bar on a 96-dpi screen: Tk's 11 pixels on
// X11; on Windows the system's width, which Tk takes at the system's DPI.
// GUI thread, before the window's scroll bar is scaled.
int scroll_bar_width_at_96_dpi(TkInterp& tk, const std::string& scroll_bar);

// A new resolution for the open window, and the place its top-left corner
// should move to with it (the system's suggestion, which keeps the larger or
// smaller window on the screen it was moved to).
struct DpiChange {
  double dpi;
  int x, y;
};

// Watches the main window's resolution for as long as it lives.
class DpiWatch {
 public:
  virtual ~DpiWatch() = default;
};

// Calls `changed` on the GUI thread, from the event loop, when the main
// window's resolution changes under it: on Windows when it is moved to a
// monitor of another DPI or the display's scale is changed. X11 gives a
// window the one resolution of its screen: no watch (nullptr). GUI thread.
std::unique_ptr<DpiWatch> watch_dpi_changes(TkInterp& tk, std::function<void(const DpiChange&)> changed);

}  // namespace tavelio
