#include "tests/support/fake_launcher.h"

#include <sys/stat.h>

#include <cstdlib>

namespace tavelio::test {

FakeLauncher::FakeLauncher() {
  const auto log = (dir_ / "calls.log").string();
  // Each call: its arguments, each ended by a NUL, then a line feed.
  write_bytes(dir_ / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" + log +
                                     "'\nprintf '\\n' >> '" + log + "'\n");
  chmod((dir_ / "xdg-open").c_str(), 0755);
  const char* path = std::getenv("PATH");
  old_path_ = path != nullptr ? path : "";
  setenv("PATH", path_variable().c_str(), 1);
}

FakeLauncher::~FakeLauncher() { setenv("PATH", old_path_.c_str(), 1); }

std::string FakeLauncher::path_variable() const { return dir_.path().string() + ":" + old_path_; }

std::vector<std::vector<std::string>> FakeLauncher::calls() const {
  std::vector<std::vector<std::string>> calls;
  std::string log;
  try {
    log = read_bytes(dir_ / "calls.log");
  } catch (const std::exception&) {
    return calls;
  }
  std::vector<std::string> current;
  std::string arg;
  for (char c : log) {
    if (c == '\0') {
      current.push_back(arg);
      arg.clear();
    } else if (c == '\n' && arg.empty()) {
      calls.push_back(current);
      current.clear();
    } else {
      arg += c;
    }
  }
  return calls;
}

}  // namespace tavelio::test
