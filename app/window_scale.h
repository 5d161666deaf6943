// The window is laid out in pixels of a 96-dpi screen. On a finer screen
// every size, place, font size and padding is multiplied by one factor, so
// that the window keeps its physical size: 1 at 96 dpi, 1.25 at 120, 1.5 at
// 144, 2 at 192.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/tk_interp.h"

namespace tavelio {

class WindowScale {
 public:
  // The scale for a screen of `dpi` dots per inch: in quarter steps (whole
  // pixels for the layout's sizes, which are mostly multiples of four or
  // five), never below 1.
  static WindowScale for_dpi(double dpi) {
    const double quarters = std::round(dpi / 96.0 * 4.0) / 4.0;
    return WindowScale(quarters < 1.0 ? 1.0 : quarters);
  }
  explicit WindowScale(double factor = 1.0) : factor_(factor) {}

  double factor() const { return factor_; }
  // Halves round down: a one-pixel padding stays one pixel at 150 %, so
  // that paddings and focus rings, four of them around a button's text,
  // never add up to more than the text's own growth.
  int px(int pixels) const { return static_cast<int>(std::ceil(pixels * factor_ - 0.5)); }
  std::string text(int pixels) const { return std::to_string(px(pixels)); }

 private:
  double factor_;
};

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
