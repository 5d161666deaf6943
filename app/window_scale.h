// The window is laid out in pixels of a 96-dpi screen. On a finer screen
// every size, place, font size and padding is multiplied by one factor, so
// that the window keeps its physical size: 1 at 96 dpi, 1.25 at 120, 1.5 at
// 144, 2 at 192.
#pragma once

#include <cmath>
#include <string>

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

}  // namespace tavelio
