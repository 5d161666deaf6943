// "part N of M" on a terminal while a speech save runs: the command line's
// listener for the speech parts, rewriting one line in place.
#pragma once

#include <cstdio>

#include "speech/speech_progress.h"

namespace tavelio {

class TerminalProgress : public SpeechProgress {
 public:
  // Writes to `to` only when it is a terminal; otherwise says nothing, so
  // redirected output stays as it was.
  explicit TerminalProgress(std::FILE* to);

  // "\rpart N of M", on the saving thread.
  void part(std::size_t number, std::size_t count) override;
  // Ends the line when one was written, so what follows starts on its own.
  void end() override;

 private:
  std::FILE* to_;
  bool terminal_;
  bool line_open_ = false;
};

}  // namespace tavelio
