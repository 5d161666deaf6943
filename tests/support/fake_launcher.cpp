/*
 * Writes a shell script named xdg-open into a temporary folder, puts that folder first on this
 * process's PATH, and learns what happened from the files the script leaves. Each run appends its
 * arguments to calls.log at the start and one byte to "ended" at its end, while a file named
 * "release" lets the staying ones go on. The destructor releases them, waits for the ended count
 * to reach the calls, and then restores PATH.
 */
#include "tests/support/fake_launcher.h"

#include <sys/stat.h>

#include <cstdlib>

#include "tests/support/wait_until.h"

namespace tavelio::test {

FakeLauncher::FakeLauncher(Mode mode) {
  const auto log = (dir_ / "calls.log").string();
  // Each call: its arguments, each ended by a NUL, then a line feed.
  std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" + log + "'\nprintf '\\n' >> '" + log + "'\n";
  if (mode == Mode::stays_until_release) {
    // At most 1200 rounds of 0.05 s, so a script that is not released ends by itself after about
    // 60 seconds.
    script += "i=0\nwhile [ ! -e '" + (dir_ / "release").string() + "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n";
  }
  // One byte per run makes the file's size the count that ended() returns. The error redirection
  // comes first so that it also silences a failure to open the file.
  script += "printf x 2>/dev/null >> '" + (dir_ / "ended").string() + "'\n";
  if (mode == Mode::fails) script += "exit 3\n";
  write_bytes(dir_ / "xdg-open", script);
  chmod((dir_ / "xdg-open").c_str(), 0755);
  const char* path = std::getenv("PATH");
  old_path_ = path != nullptr ? path : "";
  // path_variable() appends old_path_, which therefore has to be filled before this call.
  setenv("PATH", path_variable().c_str(), 1);
}

FakeLauncher::~FakeLauncher() {
  // Staying launchers must see the release before their folder goes.
  release();
  wait_until([this] { return static_cast<std::size_t>(ended()) >= calls().size(); }, std::chrono::seconds(10));
  setenv("PATH", old_path_.c_str(), 1);
}

std::string FakeLauncher::path_variable() const { return dir_.path().string() + ":" + old_path_; }

void FakeLauncher::release() const { write_bytes(dir_ / "release", ""); }

int FakeLauncher::ended() const {
  // The file does not exist until the first script ends, so a failed read counts as zero.
  try {
    return static_cast<int>(read_bytes(dir_ / "ended").size());
  } catch (const std::exception&) {
    return 0;
  }
}

std::vector<std::vector<std::string>> FakeLauncher::wait_for_calls(std::size_t count, std::chrono::seconds limit) const {
  std::vector<std::vector<std::string>> found;
  wait_until([&] { return (found = calls()).size() >= count; }, limit);
  return found;
}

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
  // A line feed closes a call only when no argument is under way: in "a\nb" the text so far is
  // "a", so the feed stays part of the argument. A call whose closing line feed is not in the log
  // yet is left out, which lets wait_for_calls poll while scripts are writing.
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
