// The fonts the window is laid out with.
#pragma once

#include <string>
#include <vector>

#include "app/tk_interp.h"
#include "app/window_scale.h"

namespace tavelio {

// The window's fixed pixel places were laid out with Tk's fonts on Windows,
// where the digit "0" (Tk's text unit) is 7 pixels wide. These are the
// fonts that keep them: on X11 Tk's named fonts get Japanese faces at pixel
// sizes with the Windows text unit (window_fonts_x11.cpp); on Windows they
// stay the system's, kept within the room the layout has
// (window_fonts_windows.cpp). On a screen finer than 96 dpi, on both
// systems, each font gets the largest size whose text unit and line height
// grow by the window's scale at most (a font in points would grow by
// itself, but its glyphs' rounding can outgrow the places).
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
  // The system's side (window_fonts_x11.cpp, window_fonts_windows.cpp).
  // The font the window starts from for `layout`, one of the layout's own.
  static Font system_font(TkInterp& tk, const Font& layout);
  // Configures `f`, one of those, for `scale`.
  static void use_font(TkInterp& tk, const Font& f, const WindowScale& scale);

  // For both sides (window_fonts.cpp).
  // Sets `f`'s family and its size in pixels.
  static void configure(TkInterp& tk, const Font& f, int pixels);
  // Sets `f` to the largest size whose text unit and line height grow by
  // `scale` at most, from the size at 96 dpi (`f.pixels` or less) whose
  // line stays within `line_at_96`.
  static void scale_font(TkInterp& tk, const Font& f, const WindowScale& scale, int line_at_96);

  TkInterp& tk_;
  std::vector<Font> fonts_;  // as they were when the window was made
};

}  // namespace tavelio
