// A message pane for tests: keeps every block in the order issued.
#pragma once

#include <string>
#include <vector>

#include "convert/message_sink.h"

namespace tavelio::test {

class RecordingPane : public MessageSink {
 public:
  void insert_top(std::string block) override { blocks.push_back(std::move(block)); }
  std::vector<std::string> blocks;
};

// `s` written `n` times.
inline std::string repeat(std::string_view s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

}  // namespace tavelio::test
