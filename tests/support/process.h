// Runs a program with arguments (no shell), feeds its standard input and
// collects its output.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavelio::test {

struct ProcessResult {
  int exit_code = -1;  // -1 when killed by a signal or the time limit
  std::string out;
  std::string err;
};

struct ProcessOptions {
  std::string input;
  std::filesystem::path working_dir;             // empty: the test's own
  std::map<std::string, std::string> env;        // added to (or replacing in) the test's environment
  std::chrono::seconds time_limit{120};
  // Called while the program runs, each time more of its standard error
  // has come, with all of it so far: for a test that acts on what the
  // program says (it may not block).
  std::function<void(const std::string& err)> on_err;
};

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});

}  // namespace tavelio::test
