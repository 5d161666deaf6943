/*
 * Each check box registers a Tcl command whose handler reads the box's variable, where "1" means
 * ticked, and passes the state on. The handlers capture this, so each object must outlive its
 * command's last call.
 */
#include "app/mode_switches.h"

#include "app/widget_names.h"

namespace tavelio {
namespace w = widgets;

check_diff::check_diff(TkInterp& tk, SharedState& state) : tk_(tk), state_(state) {
  tk_.create_command("swich_diff", [this](auto&) { swich_diff(); });
}

void check_diff::swich_diff() { state_.checkON_2 = tk_.get_var(w::check_diff_value) == "1"; }

always_top::always_top(TkInterp& tk) : tk_(tk) {
  tk_.create_command("swich_top", [this](auto&) { swich_top(); });
}

void always_top::swich_top() {
  tk_.call({"wm", "attributes", w::root, "-topmost", tk_.get_var(w::always_top_value) == "1" ? "1" : "0"});
}

}  // namespace tavelio
