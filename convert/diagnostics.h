// Diagnostic lines for the developer (standard output or standard error),
// never shown in the window. Each line is written whole and flushed at once;
// any thread.
#pragma once

#include <cstdio>
#include <mutex>
#include <string_view>

namespace tavelio {

class DiagnosticLines {
 public:
  explicit DiagnosticLines(std::FILE* stream) : stream_(stream) {}
  void line(std::string_view text) {
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
  }

 private:
  std::mutex mutex_;
  std::FILE* stream_;
};

}  // namespace tavelio
