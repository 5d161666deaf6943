#include "app/window_fonts.h"

#include <algorithm>
#include <limits>
#include <string>

namespace tavelio {
namespace {

struct NamedFont {
  const char* name;
  const char* family;
  int pixels;  // at 96 dpi
};

// TkDefaultFont: buttons, labels, check boxes ("0" is 7 pixels at 12).
// TkTextFont: the path field; one pixel smaller ("0" is 6 pixels) so that its
// 27 characters end before the file button at x = 325, which they would
// overlap by 19 pixels at 7.
// TkFixedFont: the message pane, whose size is in pixels anyway.
constexpr NamedFont kFonts[] = {
    {"TkDefaultFont", "Noto Sans CJK JP", 12},
    {"TkTextFont", "Noto Sans CJK JP", 11},
    {"TkFixedFont", "Noto Sans Mono CJK JP", 13},
    {"TkMenuFont", "Noto Sans CJK JP", 12},
    {"TkHeadingFont", "Noto Sans CJK JP", 12},
    {"TkCaptionFont", "Noto Sans CJK JP", 12},
};

// The width of "0" (Tk's text unit) and the line height of a font.
struct Metrics {
  int unit, line;
};

void configure(TkInterp& tk, const LayoutFonts::Font& f, int pixels) {
  tk.call({"font", "configure", f.name, "-family", f.family, "-size", std::to_string(-pixels)});
}

Metrics metrics_at(TkInterp& tk, const LayoutFonts::Font& f, int pixels) {
  configure(tk, f, pixels);
  return {std::stoi(tk.call({"font", "measure", f.name, "0"})), std::stoi(tk.call({"font", "metrics", f.name, "-linespace"}))};
}

// Windows' check box is its line and 10 pixels more at 96 dpi (indicator,
// border, focus ring), and the mode switches' rows are 25 pixels apart: so
// TkDefaultFont's line may be 15 pixels there. Windows' own UI font in
// Latin locales has a 13-pixel line; a Japanese one (its taller CJK face)
// 16, which put each check box over the next and, at 192 dpi, the top
// buttons' third line over the message pane.
constexpr int kWindowsDefaultLineAt96 = 15;

// The largest size from `pixels` down whose text unit and line height are
// within the given ones; the font is left at that size.
int largest_within(TkInterp& tk, const LayoutFonts::Font& f, int pixels, const Metrics& most) {
  for (; pixels > 1; --pixels) {
    const Metrics m = metrics_at(tk, f, pixels);
    if (m.unit <= most.unit && m.line <= most.line) return pixels;
  }
  configure(tk, f, 1);
  return 1;
}

// A font's glyphs round to whole pixels differently at each size: 1.5 times
// the size can make "0" or a line more than 1.5 times as large, and a
// button sized in characters and lines would then cover its neighbour. So
// the scaled size is the largest whose text unit and line height grow by
// the scale at most, from the size at 96 dpi whose line stays within
// `line_at_96`.
void scale_font(TkInterp& tk, const LayoutFonts::Font& f, const WindowScale& scale, int line_at_96) {
  const Metrics own = metrics_at(tk, f, f.pixels);
  const int pixels_at_96 = largest_within(tk, f, f.pixels, {own.unit, std::min(own.line, line_at_96)});
  if (scale.factor() == 1.0) return;
  const Metrics at_96 = metrics_at(tk, f, pixels_at_96);
  largest_within(tk, f, scale.px(pixels_at_96), {scale.px(at_96.unit), scale.px(at_96.line)});
}

// Elsewhere (Windows) Tk's fonts are the system's, in points: the same
// face at the pixel size that many points have at 96 dpi.
LayoutFonts::Font system_font(TkInterp& tk, const char* name) {
  const int size = std::stoi(tk.call({"font", "configure", name, "-size"}));
  return {name, tk.call({"font", "configure", name, "-family"}), size > 0 ? (size * 96 + 36) / 72 : -size};
}

}  // namespace

LayoutFonts::LayoutFonts(TkInterp& tk) : tk_(tk), x11_(tk.call({"tk", "windowingsystem"}) == "x11") {
  for (const NamedFont& f : kFonts) fonts_.push_back(x11_ ? Font{f.name, f.family, f.pixels} : system_font(tk, f.name));
}

void LayoutFonts::use(const WindowScale& scale) {
  for (const Font& f : fonts_) {
    // On X11 the faces and sizes are the layout's own: nothing to measure
    // at start-up.
    if (x11_ && scale.factor() == 1.0) {
      configure(tk_, f, f.pixels);
      continue;
    }
    const bool default_font = f.name == "TkDefaultFont";
    scale_font(tk_, f, scale, !x11_ && default_font ? kWindowsDefaultLineAt96 : std::numeric_limits<int>::max());
  }
}

}  // namespace tavelio
