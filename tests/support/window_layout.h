// The window as drawn, checked through its own Tk: no widget covers another,
// the groups hold their widgets, every text fits, and the window is the
// 96-dpi one larger. Shared by the X11 layout tests and the Windows test
// program, which runs them under Wine.
#pragma once

#include <ostream>
#include <string>

#include "app/tavelio_app.h"
#include "app/window_scale.h"

namespace tavelio::test {

// A widget's place in the window.
struct Box {
  std::string path;
  int x1, y1, x2, y2;  // x2, y2 exclusive
};
std::ostream& operator<<(std::ostream& os, const Box& b);

// The window's size and places.
void expect_the_same_window_larger(TavelioApp& app, const WindowScale& scale);
// TkDefaultFont's pixel size: `font_at_96` on a 96-dpi screen, else larger by
// the scale at most.
void expect_text_grown_by_the_scale(TavelioApp& app, const WindowScale& scale, int font_at_96);
void expect_no_widget_covers_another(TavelioApp& app, const WindowScale& scale);
void expect_every_text_fits(TavelioApp& app);

// A named font's size in pixels on a 96-dpi screen, as Tk has it there
// (points, unless configured in pixels).
int pixels_at_96_dpi(TkInterp& tk, const std::string& font);

}  // namespace tavelio::test
