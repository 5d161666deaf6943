// One logger per module. Records are discarded unless the host attaches a
// handler; the package itself attaches none. Any thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quorvane {

enum class LogLevel { debug, warning };

using LogHandler = std::function<void(LogLevel, std::string_view logger, std::string_view message)>;

class Logger {
 public:
  explicit Logger(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  // Replaces the handler; an empty one discards records again.
  void set_handler(LogHandler handler);

  void debug(std::string_view message) const { log(LogLevel::debug, message); }
  void warning(std::string_view message) const { log(LogLevel::warning, message); }
  // True when a handler would see a record, so callers can skip building
  // costly messages.
  bool active() const;

 private:
  void log(LogLevel level, std::string_view message) const;

  const std::string name_;
  mutable std::mutex mutex_;
  std::shared_ptr<const LogHandler> handler_;
};

// The loggers of the modules tts and lang.
Logger& tts_logger();
Logger& lang_logger();

}  // namespace quorvane

namespace quorvane {

// The process's warning channel: standard error unless the host replaces
// it (an empty handler restores standard error).
void set_warning_handler(std::function<void(std::string_view)> handler);
void warn(std::string_view message);

}  // namespace quorvane
