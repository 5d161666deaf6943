// The message pane as the pipeline sees it: every block is posted to the
// GUI thread and inserted at "1.0" of the pane there, in the order issued.
#pragma once

#include "app/gui_thread.h"
#include "app/tk_interp.h"
#include "convert/message_sink.h"

namespace tavelio {

class MessagePane : public MessageSink {
 public:
  MessagePane(GuiThread& gui, TkInterp& tk) : gui_(gui), tk_(tk) {}
  void insert_top(std::string block) override;

 private:
  GuiThread& gui_;
  TkInterp& tk_;
};

}  // namespace tavelio
