// Told where a speech save stands, on the saving thread.
#pragma once

#include <cstddef>

namespace tavelio {

class SpeechProgress {
 public:
  virtual ~SpeechProgress() = default;
  // Parts before `number` (counted from 1) of `count` are written; part
  // `number` comes next.
  virtual void part(std::size_t number, std::size_t count) = 0;
  // The save is over, whether it succeeded or not.
  virtual void end() = 0;
};

}  // namespace tavelio
