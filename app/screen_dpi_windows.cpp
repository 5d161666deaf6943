// The screen's resolution on Windows: the program is DPI-aware (its
// manifest), so Tk's figure is the system's true one, not Windows' 96.
#include <cstdlib>

#include "app/window_scale.h"

namespace tavelio {

double screen_dpi(TkInterp& tk) { return std::strtod(tk.call({"winfo", "fpixels", ".", "1i"}).c_str(), nullptr); }

}  // namespace tavelio
