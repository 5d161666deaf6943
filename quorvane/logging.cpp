/*
 * Passes log records and warnings to handlers the host can swap at run time, each kind behind its
 * own mutex. Without a handler, records are dropped and warnings go to standard error.
 */
#include "quorvane/logging.h"

namespace quorvane {

void Logger::set_handler(LogHandler handler) {
  // An empty function is stored as a null pointer, which active() and log() take as no handler.
  auto shared = handler ? std::make_shared<const LogHandler>(std::move(handler)) : nullptr;
  std::lock_guard lock(mutex_);
  handler_ = std::move(shared);
}

bool Logger::active() const {
  std::lock_guard lock(mutex_);
  return handler_ != nullptr;
}

void Logger::log(LogLevel level, std::string_view message) const {
  std::shared_ptr<const LogHandler> handler;
  {
    std::lock_guard lock(mutex_);
    // The copy keeps the handler alive if another thread replaces it meanwhile, and lets it run
    // unlocked, so it may use this logger itself.
    handler = handler_;
  }
  if (handler) (*handler)(level, name_, message);
}

Logger& tts_logger() {
  static Logger logger("tts");
  return logger;
}

Logger& lang_logger() {
  static Logger logger("lang");
  return logger;
}

}  // namespace quorvane

#include <cstdio>

namespace quorvane {
namespace {

std::mutex warning_mutex;
std::function<void(std::string_view)> warning_handler;

}  // namespace

void set_warning_handler(std::function<void(std::string_view)> handler) {
  std::lock_guard lock(warning_mutex);
  warning_handler = std::move(handler);
}

void warn(std::string_view message) {
  // Held while the handler runs, so calls never overlap; the handler must not call warn() or
  // set_warning_handler(), which take the same mutex.
  std::lock_guard lock(warning_mutex);
  if (warning_handler) {
    warning_handler(message);
  } else {
    std::fprintf(stderr, "warning: %.*s\n", static_cast<int>(message.size()), message.data());
  }
}

}  // namespace quorvane
