// The window's fonts on X11. Tk falls back to DejaVu Sans 10 there, whose
// "0" is 9 pixels, and every size given in characters would grow past its
// neighbours: so Tk's named fonts get the layout's own Japanese faces (Noto
// Sans CJK JP, so that kanji take their Japanese forms) at its pixel sizes.
#include <limits>

#include "app/window_fonts.h"

namespace tavelio {

LayoutFonts::Font LayoutFonts::system_font(TkInterp&, const Font& layout) { return layout; }

void LayoutFonts::use_font(TkInterp& tk, const Font& f, const WindowScale& scale) {
  // The faces and sizes are the layout's own: nothing to measure at 96 dpi.
  if (scale.factor() == 1.0) {
    configure(tk, f, f.pixels);
    return;
  }
  scale_font(tk, f, scale, std::numeric_limits<int>::max());
}

}  // namespace tavelio
