#include "app/window_fonts.h"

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

// A font's glyphs round to whole pixels differently at each size: 1.5 times
// the size can make "0" or a line more than 1.5 times as large, and a
// button sized in characters and lines would then cover its neighbour. So
// the scaled size is the largest whose text unit and line height grow by
// the scale at most.
void scale_font(TkInterp& tk, const LayoutFonts::Font& f, const WindowScale& scale) {
  if (scale.factor() == 1.0) return configure(tk, f, f.pixels);  // nothing to measure at start-up
  const Metrics at_96_dpi = metrics_at(tk, f, f.pixels);
  for (int pixels = scale.px(f.pixels); pixels > f.pixels; --pixels) {
    const Metrics scaled = metrics_at(tk, f, pixels);
    if (scaled.unit <= scale.px(at_96_dpi.unit) && scaled.line <= scale.px(at_96_dpi.line)) return;
  }
  configure(tk, f, f.pixels);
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
  // The system's own fonts were what the layout was measured with.
  if (!x11_ && !configured_ && scale.factor() == 1.0) return;
  for (const Font& f : fonts_) scale_font(tk_, f, scale);
  configured_ = true;
}

}  // namespace tavelio
