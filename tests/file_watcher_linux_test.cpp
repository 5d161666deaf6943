// What the file watcher does on Linux alone: inotify tells a new
// modification time from other attribute changes, follows each directory
// with a watch of its own, and has an event queue that can overflow.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_watcher.h"
#include "platform/unique_fd.h"
#include "tests/support/native_files.h"
#include "tests/support/watch_recorder.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
namespace native = test::native;
using FileWatcherLinuxTest = test::WatcherTest;

// Sets a file's access and modification times, as touch does (kNow) or as
// a tool that restores the times of a file does.
constexpr timespec kNow{0, UTIME_NOW};
constexpr timespec kLongAgo{978307200, 0};  // 2001-01-01
void set_time(const fs::path& file, timespec time) {
  const timespec times[2] = {time, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

TEST_F(FileWatcherLinuxTest, ANewModificationTimeIsAModificationOtherAttributesAreNot) {
  native::write_file(dir / "kept.txt", "old");
  native::write_file(dir / "untouched.txt", "old");
  native::write_file(dir / "old_time.txt", "old");
  set_time(dir / "old_time.txt", kLongAgo);  // so that a change time set later never equals it
  start();
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> expected;
  } const cases[] = {
      {"content written", [&] { native::write_file(dir / "kept.txt", "newer"); }, {at("kept.txt")}},
      {"the modification time set back (a tool that sets the time)", [&] { set_time(dir / "kept.txt", kLongAgo); }, {at("kept.txt")}},
      {"the modification time set to now (touch)",
       [&] {
         const UniqueFd fd(::open((dir / "kept.txt").c_str(), O_WRONLY | O_CLOEXEC));
         ASSERT_EQ(::futimens(fd.get(), nullptr), 0);
       },
       {at("kept.txt")}},
      {"touch on a file without an earlier event", [&] { set_time(dir / "untouched.txt", kNow); }, {at("untouched.txt")}},
      {"an attribute changed", [&] { native::set_attribute(dir / "kept.txt", true); }, {}},
      {"an attribute of a file without an earlier event changed", [&] { native::set_attribute(dir / "old_time.txt", true); }, {}},
      {"an empty file created by touch",
       [&] {
         const UniqueFd fd(::open((dir / "touched.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
         ASSERT_EQ(::futimens(fd.get(), nullptr), 0);
       },
       {}},
  };
  for (const auto& c : cases) {
    c.act();
    EXPECT_EQ(events(), c.expected) << c.name;
  }
}

TEST_F(FileWatcherLinuxTest, FollowsDirectoriesEnteringAndLeavingTheTree) {
  start();
  fs::create_directories(dir / "new/sub");
  wait_watched(dir / "new/sub");
  native::write_file(dir / "new/sub/f", "x");
  EXPECT_EQ(recorder.until(dir / "new/sub/f"), std::vector<std::string>{});

  fs::create_directories(outside / "tree/inner");
  fs::rename(outside / "tree", dir / "tree");
  wait_watched(dir / "tree/inner");
  native::write_file(dir / "tree/inner/g", "x");
  const auto before_g = recorder.until(dir / "tree/inner/g");
  EXPECT_EQ(before_g.back(), at("tree") + " [dir]") << "a directory moved in is a modification of a directory";

  fs::rename(dir / "new", outside / "new");
  native::write_file(outside / "new/sub/f", "y");  // no longer in the tree
  native::write_file(dir / "after", "x");
  const auto before_after = recorder.until(dir / "after");
  EXPECT_EQ(before_after.back(), at("tree/inner/g"));
  for (const auto& p : watcher.watched_directories()) EXPECT_FALSE(p.string().starts_with((outside / "new").string())) << p;
}

TEST_F(FileWatcherLinuxTest, QueueOverflowIsReportedAndTheWatcherGoesOn) {
  start();
  recorder.hold(true);
  native::write_file(dir / "first", "x");  // the handler holds the thread on this one
  // Held in a delivery, the thread reads no more events: the kernel's queue fills.
  ASSERT_TRUE(recorder.holding());
  // Writes to two files in turn, so that the kernel cannot merge their
  // events: more than the default queue of 16384 events.
  const UniqueFd a(::open((dir / "a").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  const UniqueFd b(::open((dir / "b").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  ASSERT_TRUE(a.valid() && b.valid());
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(::pwrite(i % 2 ? a.get() : b.get(), "x", 1, 0), 1);
  testing::internal::CaptureStderr();
  recorder.hold(false);
  // Until the full queue has drained, a new event may be lost as well.
  bool later_seen = false;
  for (int i = 0; i < 60 && !later_seen; ++i) {
    native::write_file(dir / ("later" + std::to_string(i)), "x");
    later_seen = recorder.arrived(dir / ("later" + std::to_string(i)), 1s);
  }
  EXPECT_TRUE(later_seen) << "the watcher goes on after an overflow";
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("the event queue of " + dir.path().string() + " overflowed"), std::string::npos) << err;
}

}  // namespace
}  // namespace tavelio
