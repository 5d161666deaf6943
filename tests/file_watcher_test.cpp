#include "platform/file_watcher.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "platform/unique_fd.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::write_bytes;

// Records what the watcher delivers; can hold the watcher's thread.
class Recorder : public FileEventHandler {
 public:
  void on_modified(const FileEvent& event) override {
    std::unique_lock lock(mutex_);
    held_.wait(lock, [this] { return !hold_; });
    events_.push_back(event.path + (event.is_directory ? " [dir]" : ""));
    delivered_.insert(events_.back());
    arrived_.notify_all();
  }
  // Waits until `path` was delivered, or up to `limit`.
  bool arrived(const fs::path& path, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return delivered_.contains(path.string()); });
  }
  // Waits (generously) until `path` was delivered; the events before it.
  std::vector<std::string> until(const fs::path& path) {
    EXPECT_TRUE(arrived(path, 30s)) << path << " never arrived";
    std::lock_guard lock(mutex_);
    std::vector<std::string> before;
    for (const auto& e : events_) {
      if (e == path.string()) break;
      before.push_back(e);
    }
    return before;
  }
  void hold(bool on) {
    std::lock_guard lock(mutex_);
    hold_ = on;
    held_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_, held_;
  bool hold_ = false;
  std::vector<std::string> events_;
  std::set<std::string> delivered_;
};

class FileWatcherTest : public ::testing::Test {
 protected:
  void start() {
    watcher.schedule(recorder, dir.path(), true);
    watcher.start();
  }
  // What was delivered since the last call, up to a new marker file
  // written now (events arrive in order), with repeats in a row merged as
  // the kernel may or may not have merged them.
  std::vector<std::string> events() {
    const fs::path marker = dir / ("marker" + std::to_string(++markers_));
    write_bytes(marker, "m");
    auto all = recorder.until(marker);
    std::vector<std::string> now;
    for (std::size_t i = seen_; i < all.size(); ++i)
      if (now.empty() || now.back() != all[i]) now.push_back(all[i]);
    seen_ = all.size() + 1;
    return now;
  }
  void wait_watched(const fs::path& sub) {
    for (int i = 0; i < 3000; ++i) {
      for (const auto& d : watcher.watched_directories())
        if (d == sub) return;
      std::this_thread::sleep_for(10ms);
    }
    FAIL() << sub << " is not watched";
  }

  test::TempDir dir;
  test::TempDir outside;
  Recorder recorder;
  FileWatcher watcher;
  int markers_ = 0;
  std::size_t seen_ = 0;
};

// Sets a file's access and modification times, as touch does (kNow) or as
// a tool that restores the times of a file does.
constexpr timespec kNow{0, UTIME_NOW};
constexpr timespec kLongAgo{978307200, 0};  // 2001-01-01
void set_time(const fs::path& file, timespec time) {
  const timespec times[2] = {time, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

TEST_F(FileWatcherTest, ReportsContentWritesAndRenamesIntoTheTreeOnly) {
  fs::create_directories(dir / "old" / "deep");
  write_bytes(dir / "kept.txt", "old");
  write_bytes(dir / "gone.txt", "old");
  write_bytes(dir / "moved.txt", "old");
  write_bytes(outside / "incoming.txt", "new");
  write_bytes(dir / "untouched.txt", "old");
  write_bytes(dir / "old_time.txt", "old");
  set_time(dir / "old_time.txt", kLongAgo);  // so that a change time set later never equals it
  start();
  const std::string d = dir.path().string();
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> expected;
  } const cases[] = {
      {"content written", [&] { write_bytes(dir / "kept.txt", "new"); }, {d + "/kept.txt"}},
      {"in a subdirectory that was there", [&] { write_bytes(dir / "old" / "deep" / "f", "x"); }, {d + "/old/deep/f"}},
      {"an empty file created", [&] { write_bytes(dir / "empty.txt", ""); }, {}},
      {"a directory created", [&] { fs::create_directory(dir / "made"); }, {}},
      {"a file deleted", [&] { fs::remove(dir / "gone.txt"); }, {}},
      {"a file moved out of the tree", [&] { fs::rename(dir / "moved.txt", outside / "moved.txt"); }, {}},
      {"the modification time set back (a tool that sets the time)", [&] { set_time(dir / "kept.txt", kLongAgo); }, {d + "/kept.txt"}},
      {"the modification time set to now (touch)",
       [&] {
         const UniqueFd fd(::open((dir / "kept.txt").c_str(), O_WRONLY | O_CLOEXEC));
         ASSERT_EQ(::futimens(fd.get(), nullptr), 0);
       },
       {d + "/kept.txt"}},
      {"touch on a file without an earlier event", [&] { set_time(dir / "untouched.txt", kNow); }, {d + "/untouched.txt"}},
      {"an attribute changed", [&] { fs::permissions(dir / "kept.txt", fs::perms::owner_exec, fs::perm_options::add); }, {}},
      {"an attribute of a file without an earlier event changed",
       [&] { fs::permissions(dir / "old_time.txt", fs::perms::owner_exec, fs::perm_options::add); }, {}},
      {"an empty file created by touch",
       [&] {
         const UniqueFd fd(::open((dir / "touched.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
         ASSERT_EQ(::futimens(fd.get(), nullptr), 0);
       },
       {}},
      {"a file moved into the tree", [&] { fs::rename(outside / "incoming.txt", dir / "incoming.txt"); }, {d + "/incoming.txt"}},
      {"a rename inside: the new name only", [&] { fs::rename(dir / "incoming.txt", dir / "renamed.txt"); }, {d + "/renamed.txt"}},
      {"an editor's save: temporary file renamed over",
       [&] {
         write_bytes(dir / ".kept.txt.swp", "saved");
         fs::rename(dir / ".kept.txt.swp", dir / "kept.txt");
       },
       {d + "/.kept.txt.swp", d + "/kept.txt"}},
  };
  for (const auto& c : cases) {
    c.act();
    EXPECT_EQ(events(), c.expected) << c.name;
  }
}

TEST_F(FileWatcherTest, FollowsDirectoriesEnteringAndLeavingTheTree) {
  start();
  const std::string d = dir.path().string();
  fs::create_directories(dir / "new" / "sub");
  wait_watched(dir / "new" / "sub");
  write_bytes(dir / "new" / "sub" / "f", "x");
  EXPECT_EQ(recorder.until(dir / "new" / "sub" / "f"), std::vector<std::string>{});

  fs::create_directories(outside / "tree" / "inner");
  fs::rename(outside / "tree", dir / "tree");
  wait_watched(dir / "tree" / "inner");
  write_bytes(dir / "tree" / "inner" / "g", "x");
  const auto before_g = recorder.until(dir / "tree" / "inner" / "g");
  EXPECT_EQ(before_g.back(), d + "/tree [dir]") << "a directory moved in is a modification of a directory";

  fs::rename(dir / "new", outside / "new");
  write_bytes(outside / "new" / "sub" / "f", "y");  // no longer in the tree
  write_bytes(dir / "after", "x");
  const auto before_after = recorder.until(dir / "after");
  EXPECT_EQ(before_after.back(), d + "/tree/inner/g");
  for (const auto& p : watcher.watched_directories()) EXPECT_FALSE(p.string().starts_with((outside / "new").string())) << p;
}

TEST_F(FileWatcherTest, QueueOverflowIsReportedAndTheWatcherGoesOn) {
  start();
  recorder.hold(true);
  write_bytes(dir / "first", "x");  // the handler holds the thread on this one
  std::this_thread::sleep_for(100ms);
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
    write_bytes(dir / ("later" + std::to_string(i)), "x");
    later_seen = recorder.arrived(dir / ("later" + std::to_string(i)), 1s);
  }
  EXPECT_TRUE(later_seen) << "the watcher goes on after an overflow";
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("the event queue of " + dir.path().string() + " overflowed"), std::string::npos) << err;
}

TEST(FileWatcher, SetUpErrorsSayWhatAndWhere) {
  test::TempDir dir;
  Recorder recorder;
  {
    FileWatcher watcher;
    try {
      watcher.schedule(recorder, dir / "missing", true);
      FAIL() << "no error";
    } catch (const FileWatchError& e) {
      EXPECT_NE(std::string(e.what()).find((dir / "missing").string()), std::string::npos) << e.what();
    }
    EXPECT_THROW(watcher.start(), std::logic_error) << "nothing scheduled";
  }
  FileWatcher watcher;
  watcher.schedule(recorder, dir.path(), false);
  watcher.start();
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
