// An environment variable set for one scope, restored (or unset) after.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tavelio::test {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    set(value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) set(*old_);
    else unset();
  }

 private:
  // MinGW's C runtime has _putenv_s, which also sets the wide environment
  // (platform/environment.h reads that one), and no setenv; an empty value
  // removes the variable there.
#ifdef _WIN32
  void set(const std::string& value) const { _putenv_s(name_.c_str(), value.c_str()); }
  void unset() const { _putenv_s(name_.c_str(), ""); }
#else
  void set(const std::string& value) const { setenv(name_.c_str(), value.c_str(), 1); }
  void unset() const { unsetenv(name_.c_str()); }
#endif

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace tavelio::test
