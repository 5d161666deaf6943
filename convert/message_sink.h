// How the conversion pipeline talks to the user: blocks of text inserted at
// the very top of the message pane (the newest on top).
#pragma once

#include <string>
#include <string_view>

namespace tavelio {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Inserts `block` (UTF-8, "\n" line breaks) at the top of the pane as one
  // piece, so it reads top to bottom as given. May be called from any
  // thread; inserts appear in the order issued.
  virtual void insert_top(std::string block) = 0;
};

}  // namespace tavelio
