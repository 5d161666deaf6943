// The change-only and always-on-top check boxes, `check_box2` and
// `check_box3`: each owns its Tcl variable (made from the widget table,
// initially off) and registers its command. GUI thread only.
#pragma once

#include "app/tk_interp.h"
#include "convert/shared_state.h"

namespace tavelio {

// Change-only mode: the box's command `swich_diff` sets `checkON_2` to the
// box's state, which the next job reads when it reaches that point.
class check_diff {
 public:
  check_diff(TkInterp& tk, SharedState& state);
  check_diff(const check_diff&) = delete;
  check_diff& operator=(const check_diff&) = delete;

  void swich_diff();

 private:
  TkInterp& tk_;
  SharedState& state_;
};

// Always on top: the box's command `swich_top` sets the main window's
// window-manager attribute "-topmost" to the box's state, at once.
class always_top {
 public:
  explicit always_top(TkInterp& tk);
  always_top(const always_top&) = delete;
  always_top& operator=(const always_top&) = delete;

  void swich_top();

 private:
  TkInterp& tk_;
};

}  // namespace tavelio
