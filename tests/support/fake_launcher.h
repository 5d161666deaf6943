// A stand-in for xdg-open, first on PATH while the object lives: it records
// each call's arguments instead of opening anything. The program starts it
// without waiting, so tests wait for the calls they expect.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tavelio::test {

class FakeLauncher {
 public:
  enum class Mode {
    returns,              // ends at once, as a launcher that hands the file on
    stays_until_release,  // stays like a player until release() (or a minute)
    fails                 // ends at once with status 3, as xdg-open with no application set for the file
  };
  explicit FakeLauncher(Mode mode = Mode::returns);
  FakeLauncher(const FakeLauncher&) = delete;
  FakeLauncher& operator=(const FakeLauncher&) = delete;
  ~FakeLauncher();

  // One entry per call, each the list of its arguments.
  std::vector<std::vector<std::string>> calls() const;
  // Polls until there are at least `count` calls (or the limit); the calls.
  std::vector<std::vector<std::string>> wait_for_calls(std::size_t count,
                                                       std::chrono::seconds limit = std::chrono::seconds(30)) const;
  // PATH with the fake first, for child processes.
  std::string path_variable() const;

  // Lets staying launchers end; how many have ended so far.
  void release() const;
  int ended() const;

 private:
  TempDir dir_;
  std::string old_path_;
};

}  // namespace tavelio::test
