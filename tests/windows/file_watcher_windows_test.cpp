// The change notifier as Windows programs meet it: the changes are made
// with Windows' own file functions, in a directory with a Japanese name.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_watcher.h"
#include "platform/path_text.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string utf8(const fs::path& path) { return utf8_from_path(path); }

// A fresh directory under the temporary directory, removed afterwards.
class TempDir {
 public:
  TempDir() {
    static int made = 0;
    // The process id keeps test programs running at the same time apart, and the counter, shared
    // by all instances, keeps apart the directories of one process, such as a fixture's `dir` and
    // `outside`.
    path_ = fs::temp_directory_path() /
            (L"tavelio 監視 " + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made));
    fs::create_directories(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failure instead of throwing, which a destructor must not
    // do; a directory that cannot be removed is left behind silently.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::wstring& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Writes the way a Windows program does: CreateFileW, WriteFile, CloseHandle.
void write_file(const fs::path& path, const std::string& bytes) {
  // Share mode 0 keeps others from opening the file until the handle is closed, and CREATE_ALWAYS
  // empties a file that exists.
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << utf8(path);
  DWORD written = 0;
  // With no bytes WriteFile is skipped, so an empty file is created without any content write; the
  // "an empty file created" case relies on this.
  const bool ok = bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // Closed before the check below, because a failed ASSERT returns at once and would leave the
  // handle open.
  CloseHandle(h);
  ASSERT_TRUE(ok) << utf8(path);
}

void move_file(const fs::path& from, const fs::path& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails; the test directories all lie
  // under the one temporary directory.
  ASSERT_TRUE(MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) << utf8(from) << " -> " << utf8(to);
}

class Recorder : public FileEventHandler {
 public:
  void on_modified(const FileEvent& event) override {
    std::lock_guard lock(mutex_);
    events_.push_back(event.path + (event.is_directory ? " [dir]" : ""));
    // Paths are never taken out again, so arrived() is true at once for a path delivered earlier;
    // a wait for something new needs a new name.
    delivered_.insert(events_.back());
    arrived_.notify_all();
  }
  bool arrived(const std::string& path, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return delivered_.contains(path); });
  }
  // What came before `path`, once it has come (or 30 s have gone).
  std::vector<std::string> until(const std::string& path) {
    // arrived() has released the mutex when it returns, so it can be locked again below. After a
    // timeout the failure is recorded and everything delivered so far is returned.
    EXPECT_TRUE(arrived(path, 30s)) << path << " never arrived";
    std::lock_guard lock(mutex_);
    std::vector<std::string> before;
    for (const auto& e : events_) {
      if (e == path) break;
      before.push_back(e);
    }
    return before;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> events_;
  std::set<std::string> delivered_;
};

class FileWatcherWindowsTest : public ::testing::Test {
 protected:
  void start() {
    watcher.schedule(recorder, dir.path(), true);
    watcher.start();
  }
  // What was delivered since the last call, up to a marker file written
  // now, with repeats in a row merged: each write may be reported more
  // than once, the marker's too.
  std::vector<std::string> events() {
    const std::string previous = marker_;
    const fs::path marker = dir / (L"marker" + std::to_wstring(++markers_));
    marker_ = utf8(marker);
    write_file(marker, "m");
    auto all = recorder.until(marker_);
    std::vector<std::string> now;
    // If kept, kept, marker1, marker1, f, marker2 are delivered, the first call returns {kept} and
    // sets seen_ to 3. The second starts at the repeated marker1, drops it because it equals
    // `previous`, and returns {f}.
    for (std::size_t i = seen_; i < all.size(); ++i)
      if ((now.empty() ? previous : now.back()) != all[i]) now.push_back(all[i]);
    // One more than the events before the marker, to step over the marker itself.
    seen_ = all.size() + 1;
    return now;
  }

  // Members are destroyed in reverse order: the watcher goes first, while the recorder it delivers
  // to and the directory it watches still exist.
  TempDir dir;
  TempDir outside;
  Recorder recorder;
  FileWatcher watcher;
  int markers_ = 0;
  std::string marker_;
  std::size_t seen_ = 0;
};

TEST_F(FileWatcherWindowsTest, ReportsContentWritesAndRenamesIntoTheTreeOnly) {
  fs::create_directories(dir / L"old\\deep");
  fs::create_directories(dir / L"folder");
  write_file(dir / L"kept.txt", "old");
  write_file(dir / L"gone.txt", "old");
  write_file(dir / L"moved.txt", "old");
  write_file(outside / L"incoming.txt", "new");
  start();
  const auto at = [&](const wchar_t* name) { return utf8(dir / name); };
  // The cases run in order on one tree and build on each other: incoming.txt is moved in by one
  // and renamed by the next, and kept.txt stays read-only until the last.
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> expected;
  } const cases[] = {
      {"content written", [&] { write_file(dir / L"kept.txt", "new"); }, {at(L"kept.txt")}},
      {"in a subdirectory that was there", [&] { write_file(dir / L"old\\deep\\f", "x"); }, {at(L"old\\deep\\f")}},
      {"a Japanese name with a space", [&] { write_file(dir / L"日本語 ファイル.txt", "x"); }, {at(L"日本語 ファイル.txt")}},
      {"an empty file created", [&] { write_file(dir / L"empty.txt", ""); }, {}},
      {"a directory created", [&] { fs::create_directory(dir / L"made"); }, {}},
      {"a file deleted", [&] { DeleteFileW((dir / L"gone.txt").c_str()); }, {}},
      {"a file moved out of the tree", [&] { move_file(dir / L"moved.txt", outside / L"moved.txt"); }, {}},
      {"an attribute changed", [&] { SetFileAttributesW((dir / L"kept.txt").c_str(), FILE_ATTRIBUTE_READONLY); }, {}},
      {"a file moved into the tree", [&] { move_file(outside / L"incoming.txt", dir / L"incoming.txt"); }, {at(L"incoming.txt")}},
      {"a rename inside: the new name only", [&] { move_file(dir / L"incoming.txt", dir / L"renamed.txt"); }, {at(L"renamed.txt")}},
      {"a directory renamed inside", [&] { move_file(dir / L"folder", dir / L"folder2"); }, {at(L"folder2") + " [dir]"}},
      {"an editor's save: temporary file renamed over",
       [&] {
         // An earlier case made kept.txt read-only, and MoveFileExW does not replace a read-only
         // file.
         SetFileAttributesW((dir / L"kept.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
         write_file(dir / L"kept.txt.tmp", "saved");
         move_file(dir / L"kept.txt.tmp", dir / L"kept.txt");
       },
       {at(L"kept.txt.tmp"), at(L"kept.txt")}},
  };
  for (const auto& c : cases) {
    c.act();
    // The marker is written after the change, so an empty list means that the marker came with
    // nothing new before it, without a fixed waiting time.
    EXPECT_EQ(events(), c.expected) << c.name;
  }
}

TEST_F(FileWatcherWindowsTest, StopsPromptlyWhileWaiting) {
  start();
  write_file(dir / L"f", "x");
  // A delivered event shows that the watcher is at work before it is told to stop.
  ASSERT_TRUE(recorder.arrived(utf8(dir / L"f"), 30s));
  const auto begin = std::chrono::steady_clock::now();
  watcher.stop();
  watcher.join();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
  // A watcher that was stopped and joined cannot be started again.
  EXPECT_THROW(watcher.start(), std::logic_error);
}

TEST(FileWatcherWindows, SetUpErrorsSayWhatAndWhere) {
  TempDir dir;
  Recorder recorder;
  write_file(dir / L"a file", "x");
  // One path that does not exist and one that is a file, not a directory.
  for (const fs::path& bad : {dir / L"なし", dir / L"a file"}) {
    FileWatcher watcher;
    try {
      watcher.schedule(recorder, bad, true);
      ADD_FAILURE() << "no error for " << utf8(bad);
    } catch (const FileWatchError& e) {
      EXPECT_NE(std::string(e.what()).find(utf8(bad)), std::string::npos) << e.what();
    }
    // The failed schedule() must leave nothing behind, so start() has no directory to watch and
    // throws.
    EXPECT_THROW(watcher.start(), std::logic_error) << "nothing scheduled";
  }
  // The destructor of a running watcher stops and joins it.
  FileWatcher running;
  running.schedule(recorder, dir.path(), false);
  running.start();
  EXPECT_EQ(running.watched_directories(), std::vector<fs::path>{dir.path()});
}

}  // namespace
}  // namespace tavelio
