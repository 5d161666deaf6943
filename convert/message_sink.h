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
  // Whether result blocks show a long result text cut (the pane, whose
  // layout cannot take a folded line of hundreds of thousands of
  // characters) or whole (a printed pane).
  virtual bool cuts_long_results() const { return true; }
};

}  // namespace tavelio
