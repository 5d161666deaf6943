// A stand-in for xdg-open, first on PATH while the object lives: it records
// each call's arguments instead of opening anything.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tavelio::test {

class FakeLauncher {
 public:
  FakeLauncher();
  FakeLauncher(const FakeLauncher&) = delete;
  FakeLauncher& operator=(const FakeLauncher&) = delete;
  ~FakeLauncher();

  // One entry per call, each the list of its arguments.
  std::vector<std::vector<std::string>> calls() const;
  // PATH with the fake first, for child processes.
  std::string path_variable() const;

 private:
  TempDir dir_;
  std::string old_path_;
};

}  // namespace tavelio::test
