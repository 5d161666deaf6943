#include "app/window_fonts.h"

#include <algorithm>
#include <string>

namespace tavelio {
namespace {

// The layout's fonts, as X11 gets them; Windows keeps the system's faces
// and sizes for the same names.
// TkDefaultFont: buttons, labels, check boxes ("0" is 7 pixels at 12).
// TkTextFont: the path field; one pixel smaller ("0" is 6 pixels) so that its
// 27 characters end before the file button at x = 325, which they would
// overlap by 19 pixels at 7.
// TkFixedFont: the message pane, whose size is in pixels anyway.
const LayoutFonts::Font kFonts[] = {
    {"TkDefaultFont", "Noto Sans CJK JP", 12},
    {"TkTextFont", "Noto Sans CJK JP", 11},
    {"TkFixedFont", "Noto Sans Mono CJK JP", 13},
    {"TkMenuFont", "Noto Sans CJK JP", 12},
    {"TkHeadingFont", "Noto Sans CJK JP", 12},
    {"TkCaptionFont", "Noto Sans CJK JP", 12},
};

void set_size(TkInterp& tk, const LayoutFonts::Font& f, int pixels) {
  tk.call({"font", "configure", f.name, "-family", f.family, "-size", std::to_string(-pixels)});
}

// The width of "0" (Tk's text unit) and the line height of a font.
struct Metrics {
  int unit, line;
};

Metrics metrics_at(TkInterp& tk, const LayoutFonts::Font& f, int pixels) {
  set_size(tk, f, pixels);
  return {std::stoi(tk.call({"font", "measure", f.name, "0"})), std::stoi(tk.call({"font", "metrics", f.name, "-linespace"}))};
}

// The largest size from `pixels` down whose text unit and line height are
// within the given ones; the font is left at that size.
int largest_within(TkInterp& tk, const LayoutFonts::Font& f, int pixels, const Metrics& most) {
  for (; pixels > 1; --pixels) {
    const Metrics m = metrics_at(tk, f, pixels);
    if (m.unit <= most.unit && m.line <= most.line) return pixels;
  }
  set_size(tk, f, 1);
  return 1;
}

}  // namespace

void LayoutFonts::configure(TkInterp& tk, const Font& f, int pixels) { set_size(tk, f, pixels); }

// A font's glyphs round to whole pixels differently at each size: 1.5 times
// the size can make "0" or a line more than 1.5 times as large, and a
// button sized in characters and lines would then cover its neighbour.
void LayoutFonts::scale_font(TkInterp& tk, const Font& f, const WindowScale& scale, int line_at_96) {
  const Metrics own = metrics_at(tk, f, f.pixels);
  const int pixels_at_96 = largest_within(tk, f, f.pixels, {own.unit, std::min(own.line, line_at_96)});
  if (scale.factor() == 1.0) return;
  const Metrics at_96 = metrics_at(tk, f, pixels_at_96);
  largest_within(tk, f, scale.px(pixels_at_96), {scale.px(at_96.unit), scale.px(at_96.line)});
}

LayoutFonts::LayoutFonts(TkInterp& tk) : tk_(tk) {
  for (const Font& f : kFonts) fonts_.push_back(system_font(tk, f));
}

void LayoutFonts::use(const WindowScale& scale) {
  for (const Font& f : fonts_) use_font(tk_, f, scale);
}

}  // namespace tavelio
