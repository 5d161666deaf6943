#include "app/message_pane.h"

#include "app/widget_names.h"

namespace tavelio {

void MessagePane::insert_top(std::string block) {
  // Posted even from the GUI thread itself, so that a block never overtakes
  // one that a job issued earlier and is still queued.
  gui_.post([this, block = std::move(block)] { tk_.call({widgets::box, "insert", "1.0", block}); });
}

}  // namespace tavelio
