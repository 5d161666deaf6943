// The window's fonts on Windows: the system's own faces and sizes, which the
// layout was made with, each at the pixel size its points have at 96 dpi.
#include <limits>
#include <string>

#include "app/window_fonts.h"

namespace tavelio {
namespace {

// Windows' check box is its line and 10 pixels more at 96 dpi (indicator,
// border, focus ring), and the mode switches' rows are 25 pixels apart: so
// TkDefaultFont's line may be 15 pixels there. Windows' own UI font in
// Latin locales has a 13-pixel line; a Japanese one (its taller CJK face)
// 16, which put each check box over the next and, at 192 dpi, the top
// buttons' third line over the message pane.
constexpr int kDefaultLineAt96 = 15;

}  // namespace

LayoutFonts::Font LayoutFonts::system_font(TkInterp& tk, const Font& layout) {
  const int size = std::stoi(tk.call({"font", "configure", layout.name, "-size"}));
  return {layout.name, tk.call({"font", "configure", layout.name, "-family"}), size > 0 ? (size * 96 + 36) / 72 : -size};
}

void LayoutFonts::use_font(TkInterp& tk, const Font& f, const WindowScale& scale) {
  scale_font(tk, f, scale, f.name == "TkDefaultFont" ? kDefaultLineAt96 : std::numeric_limits<int>::max());
}

}  // namespace tavelio
