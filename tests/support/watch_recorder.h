// What the file watcher's tests share: a handler that records the events
// it is given, and a fixture that watches a fresh directory with a
// Japanese name and a space in it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_watcher.h"
#include "platform/path_text.h"
#include "tests/support/native_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace tavelio::test {

// Records what the watcher delivers as "path" or "path [dir]"; can hold
// the watcher's thread.
class WatchRecorder : public FileEventHandler {
 public:
  void on_modified(const FileEvent& event) override {
    std::unique_lock lock(mutex_);
    if (hold_) {
      holding_ = true;
      arrived_.notify_all();
    }
    held_.wait(lock, [this] { return !hold_; });
    events_.push_back(event.path + (event.is_directory ? " [dir]" : ""));
    delivered_.insert(events_.back());
    arrived_.notify_all();
  }
  // Waits until `event` was delivered, or up to `limit`.
  bool arrived(const std::string& event, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return delivered_.contains(event); });
  }
  bool arrived(const std::filesystem::path& path, std::chrono::milliseconds limit) {
    return arrived(utf8_from_path(path), limit);
  }
  // Waits (generously) until `path` was delivered; the events before it.
  std::vector<std::string> until(const std::filesystem::path& path) {
    const std::string event = utf8_from_path(path);
    EXPECT_TRUE(arrived(event, std::chrono::seconds(30))) << event << " never arrived";
    std::lock_guard lock(mutex_);
    std::vector<std::string> before;
    for (const auto& e : events_) {
      if (e == event) break;
      before.push_back(e);
    }
    return before;
  }
  void hold(bool on) {
    std::lock_guard lock(mutex_);
    hold_ = on;
    holding_ = false;
    held_.notify_all();
  }
  // Waits (generously) until hold(true) holds the watcher's thread in a
  // delivery; whether it does.
  bool holding() {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(30), [this] { return holding_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_, held_;
  bool hold_ = false;
  bool holding_ = false;  // a delivery waits for the hold to end
  std::vector<std::string> events_;
  std::set<std::string> delivered_;
};

class WatcherTest : public ::testing::Test {
 protected:
  void start() {
    watcher.schedule(recorder, dir.path(), true);
    watcher.start();
  }
  // The event text for `name` (with "/" between its parts) in the tree.
  std::string at(std::string_view name) const { return utf8_from_path((dir / name).make_preferred()); }
  // What was delivered since the last call, up to a new marker file
  // written now (events arrive in order), with repeats in a row merged:
  // the system may or may not merge them, and Windows may report one
  // write more than once, the marker's too.
  std::vector<std::string> events() {
    const std::string previous = marker_;
    const std::filesystem::path marker = dir / ("marker" + std::to_string(++markers_));
    marker_ = utf8_from_path(marker);
    native::write_file(marker, "m");
    const auto all = recorder.until(marker);
    std::vector<std::string> now;
    for (std::size_t i = seen_; i < all.size(); ++i)
      if ((now.empty() ? previous : now.back()) != all[i]) now.push_back(all[i]);
    seen_ = all.size() + 1;
    return now;
  }
  // Waits until `sub` is among the watched directories.
  void wait_watched(const std::filesystem::path& sub) {
    const bool watched = wait_until([&] {
      for (const auto& d : watcher.watched_directories())
        if (d == sub) return true;
      return false;
    });
    ASSERT_TRUE(watched) << utf8_from_path(sub) << " is not watched";
  }

  TempDir dir{"tavelio 監視 "};
  TempDir outside{"tavelio 監視 "};
  WatchRecorder recorder;
  FileWatcher watcher;

 private:
  int markers_ = 0;
  std::string marker_;
  std::size_t seen_ = 0;
};

}  // namespace tavelio::test
