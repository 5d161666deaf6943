// The fonts the window is laid out with.
#pragma once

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
// grow by itself, but its glyphs' rounding can outgrow the places).
// GUI thread; call it before any widget is made.
void use_layout_fonts(TkInterp& tk, const WindowScale& scale);

}  // namespace tavelio
