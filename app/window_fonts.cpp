#include "app/window_fonts.h"

namespace tavelio {
namespace {

struct NamedFont {
  const char* name;
  const char* family;
  const char* size;  // negative: pixels
};

// TkDefaultFont: buttons, labels, check boxes ("0" is 7 pixels at 12).
// TkTextFont: the path field; one pixel smaller ("0" is 6 pixels) so that its
// 27 characters end before the file button at x = 325, which they would
// overlap by 19 pixels at 7.
// TkFixedFont: the message pane, whose size is in pixels anyway.
constexpr NamedFont kFonts[] = {
    {"TkDefaultFont", "Noto Sans CJK JP", "-12"},
    {"TkTextFont", "Noto Sans CJK JP", "-11"},
    {"TkFixedFont", "Noto Sans Mono CJK JP", "-13"},
    {"TkMenuFont", "Noto Sans CJK JP", "-12"},
    {"TkHeadingFont", "Noto Sans CJK JP", "-12"},
    {"TkCaptionFont", "Noto Sans CJK JP", "-12"},
};

}  // namespace

void use_layout_fonts(TkInterp& tk) {
  if (tk.call({"tk", "windowingsystem"}) != "x11") return;
  for (const NamedFont& f : kFonts) tk.call({"font", "configure", f.name, "-family", f.family, "-size", f.size});
}

}  // namespace tavelio
