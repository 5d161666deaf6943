/*
 * Rewrites one line by returning the cursor to its start, flushing each time because no newline
 * does; end() adds that newline once, if part() wrote anything.
 */
#include "cli/terminal_progress.h"

#include "platform/program_start.h"

namespace tavelio {

TerminalProgress::TerminalProgress(std::FILE* to) : to_(to), terminal_(is_terminal(to)) {}

void TerminalProgress::part(std::size_t number, std::size_t count) {
  if (!terminal_) return;
  std::fprintf(to_, "\rpart %zu of %zu", number, count);
  std::fflush(to_);
  line_open_ = true;
}

void TerminalProgress::end() {
  if (!line_open_) return;
  std::fputc('\n', to_);
  std::fflush(to_);
  line_open_ = false;
}

}  // namespace tavelio
