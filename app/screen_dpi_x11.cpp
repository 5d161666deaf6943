// The screen's resolution on X11. Desktops that scale (GNOME, KDE, Xfce)
// set the Xft.dpi resource; the X server's own figure comes from the size
// in millimetres that it reports for the screen.
#include <X11/Xlib.h>
#include <tk.h>

#include <cstdlib>
#include <string>

#include "app/screen_dpi.h"
#include "app/tk_library.h"

namespace tavelio {
namespace {

// Xlib comes with Tk, which is opened only for the window.
using GetDefault = decltype(&XGetDefault);

double xft_dpi(TkInterp& tk) {
  static const auto get_default = reinterpret_cast<GetDefault>(tk_library_symbol("XGetDefault"));
  const Tk_Window main = Tk_MainWindow(tk.raw());
  if (get_default == nullptr || main == nullptr) return 0;
  const char* value = get_default(Tk_Display(main), "Xft", "dpi");
  if (value == nullptr) return 0;
  const double dpi = std::strtod(value, nullptr);
  return dpi > 0 && dpi < 2000 ? dpi : 0;
}

}  // namespace

double screen_dpi(TkInterp& tk) {
  if (const double dpi = xft_dpi(tk); dpi > 0) return dpi;
  return std::strtod(tk.call({"winfo", "fpixels", ".", "1i"}).c_str(), nullptr);
}

void convert_points_at_screen_dpi(TkInterp& tk) {
  // `tk scaling` is pixels per point; Tk keeps it as the screen's size in
  // whole millimetres, close enough for fonts, whose sizes are measured
  // after configuring them anyway.
  if (const double dpi = xft_dpi(tk); dpi > 0) tk.call({"tk", "scaling", std::to_string(dpi / 72.0)});
}

int scroll_bar_width_at_96_dpi(TkInterp& tk, const std::string& scroll_bar) {
  return std::stoi(tk.call({scroll_bar, "cget", "-width"}));
}

std::unique_ptr<DpiWatch> watch_dpi_changes(TkInterp&, std::function<void(const DpiChange&)>) { return nullptr; }

}  // namespace tavelio
