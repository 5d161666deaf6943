// The file watcher's contract (platform/file_watcher.h), the same on every
// system: each change is made the way the system's own programs make it
// (tests/support/native_files.h). What only Linux shows is tested in
// file_watcher_linux_test.cpp.
#include "platform/file_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "tests/support/native_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watch_recorder.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
namespace native = test::native;
using FileWatcherTest = test::WatcherTest;

// The cases run in order against one watcher and build on each other: incoming.txt is moved in by
// one case and renamed by the next, so they cannot be reordered freely.
TEST_F(FileWatcherTest, ReportsContentWritesAndRenamesIntoTheTreeOnly) {
  fs::create_directories(dir / "old/deep");
  fs::create_directories(dir / "folder");
  native::write_file(dir / "kept.txt", "old");
  native::write_file(dir / "gone.txt", "old");
  native::write_file(dir / "moved.txt", "old");
  native::write_file(outside / "incoming.txt", "new");
  // What the cases start from is made before this, so that making it is not among the changes they
  // cause.
  start();
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> expected;
  } const cases[] = {
      {"content written", [&] { native::write_file(dir / "kept.txt", "new"); }, {at("kept.txt")}},
      {"in a subdirectory that was there", [&] { native::write_file(dir / "old/deep/f", "x"); }, {at("old/deep/f")}},
      {"a Japanese name with a space", [&] { native::write_file(dir / "日本語 ファイル.txt", "x"); }, {at("日本語 ファイル.txt")}},
      {"an empty file created", [&] { native::write_file(dir / "empty.txt", ""); }, {}},
      {"a directory created", [&] { fs::create_directory(dir / "made"); }, {}},
      {"a file deleted", [&] { native::delete_file(dir / "gone.txt"); }, {}},
      {"a file moved out of the tree", [&] { native::move_file(dir / "moved.txt", outside / "moved.txt"); }, {}},
      {"an attribute set and cleared",
       [&] {
         // Both changes must go unreported, and kept.txt ends as it began, ready for the save case
         // below.
         native::set_attribute(dir / "kept.txt", true);
         native::set_attribute(dir / "kept.txt", false);
       },
       {}},
      {"a file moved into the tree", [&] { native::move_file(outside / "incoming.txt", dir / "incoming.txt"); }, {at("incoming.txt")}},
      {"a rename inside: the new name only", [&] { native::move_file(dir / "incoming.txt", dir / "renamed.txt"); }, {at("renamed.txt")}},
      {"a directory renamed inside", [&] { native::move_file(dir / "folder", dir / "folder2"); }, {at("folder2") + " [dir]"}},
      {"an editor's save: temporary file renamed over",
       [&] {
         // Two reports are expected, in this order: the write under the temporary name, then the
         // rename under the final name, although a file of that name was already there.
         native::write_file(dir / ".kept.txt.swp", "saved");
         native::move_file(dir / ".kept.txt.swp", dir / "kept.txt");
       },
       {at(".kept.txt.swp"), at("kept.txt")}},
  };
  for (const auto& c : cases) {
    c.act();
    // The whole list is compared, so an extra or repeated report fails a case just as a missing
    // one does.
    EXPECT_EQ(events(), c.expected) << c.name;
  }
}

TEST_F(FileWatcherTest, StopsPromptlyWhileWaiting) {
  start();
  native::write_file(dir / "f", "x");
  // Once this report has arrived, the watcher is known to be running, so the time below measures
  // stopping and not starting.
  ASSERT_TRUE(recorder.arrived(dir / "f", 30s));
  const auto begin = std::chrono::steady_clock::now();
  watcher.stop();
  watcher.join();
  // The time covers join as well as stop, so it includes the end of the watcher's thread.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
  EXPECT_THROW(watcher.start(), std::logic_error) << "a stopped watcher never starts again";
}

TEST(FileWatcher, SetUpErrorsSayWhatAndWhere) {
  // The space and the Japanese characters are there for the messages, which must hold the path as
  // UTF-8 text.
  test::TempDir dir{"tavelio 監視 "};
  // Declared before the watchers, so it is destroyed after them: `running` may still report to it
  // until its destructor has joined the thread.
  test::WatchRecorder recorder;
  native::write_file(dir / "a file", "x");
  // The first path does not exist, and the second is a file where a directory is needed.
  for (const fs::path& bad : {dir / "なし", dir / "a file"}) {
    FileWatcher watcher;
    try {
      watcher.schedule(recorder, bad, true);
      ADD_FAILURE() << "no error for " << utf8_from_path(bad);
    } catch (const FileWatchError& e) {
      EXPECT_NE(std::string(e.what()).find(utf8_from_path(bad)), std::string::npos) << e.what();
    }
    // A schedule that threw must leave nothing behind, so start finds no directory to watch.
    EXPECT_THROW(watcher.start(), std::logic_error) << "nothing scheduled";
  }
  FileWatcher watcher;
  watcher.schedule(recorder, dir.path(), false);
  watcher.start();
  EXPECT_EQ(watcher.watched_directories(), std::vector<fs::path>{dir.path()});
  // A second start is refused while the watcher runs, not only after a stop.
  EXPECT_THROW(watcher.start(), std::logic_error);
  watcher.stop();
  watcher.join();
  watcher.join();  // harmless
  // The destructor of a running watcher stops and joins it as well.
  FileWatcher running;
  running.schedule(recorder, dir.path(), true);
  running.start();
}

}  // namespace
}  // namespace tavelio
