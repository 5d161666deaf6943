// The fonts the window is laid out with.
#pragma once

#include <string>
#include <vector>

#include "app/tk_interp.h"
#include "app/window_scale.h"

namespace tavelio {

// The window's fixed pixel places were laid out with Tk's fonts on Windows,
// where the digit "0" (Tk's text unit) is 7 pixels wide. On X11 Tk falls
// back to DejaVu Sans 10, whose "0" is 9 pixels, and every size given in
// characters grows past its neighbours. This gives Tk's named fonts Japanese
// faces (Noto Sans CJK JP, so kanji take their Japanese forms) at pixel
// sizes with the Windows text unit. On a screen finer than 96 dpi, on X11
// and Windows alike, each font gets the largest size whose text unit and
// line height grow by the window's scale at most (a font in points would
// grow by itself, but its glyphs' rounding can outgrow the places). On
// Windows, whose own UI font the window keeps, TkDefaultFont's line is also
// kept within what its check boxes and three-line buttons have room for,
// which a Japanese system's UI font exceeds.
// GUI thread; made before any widget, and used again when the window's
// scale changes (widgets follow their named fonts).
class LayoutFonts {
 public:
  explicit LayoutFonts(TkInterp& tk);
  void use(const WindowScale& scale);

  // A named font as the layout wants it: a family and a size in pixels at
  // 96 dpi.
  struct Font {
    std::string name, family;
    int pixels;
  };

 private:
  TkInterp& tk_;
  bool x11_;
  std::vector<Font> fonts_;  // as they were when the window was made
};

}  // namespace tavelio
