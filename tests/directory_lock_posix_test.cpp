// The directory lock on POSIX systems, where a lock file can be removed or
// replaced while held, and a link or a FIFO can stand in its place.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/directory_lock.h"
#include "platform/text_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace tavelio {
namespace {

using namespace std::chrono_literals;

// Whether `flag` comes within a minute.
bool comes(const std::atomic<bool>& flag) {
  return test::wait_until([&] { return flag.load(); });
}

// Someone removes the lock file while a job holds it, or puts another file
// in its place: a newcomer still waits for that job.
TEST(DirectoryLock, ALockFileRemovedOrReplacedWhileHeldStillKeepsANewcomerOut) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    test::TempDir dir;
    auto first = DirectoryLock::acquire(dir.path());
    ASSERT_TRUE(first);
    std::filesystem::remove(dir / DirectoryLock::kFileName);
    if (replaced) test::write_bytes(dir / DirectoryLock::kFileName, "");

    std::atomic<bool> waited = false, held = false;
    std::thread second([&] {
      auto lock = DirectoryLock::acquire(dir.path(), {}, [&] { waited = true; });
      held = lock.has_value();
    });
    EXPECT_TRUE(comes(waited)) << "the second holder never waited";
    EXPECT_FALSE(held);
    first.reset();
    second.join();
    EXPECT_TRUE(held);
  }
}

// One waiting on a lock file that is then removed, and a newcomer that
// takes the new file at the path: when the first holder goes, only one of
// the two may hold the lock. Whichever holds it first stops the other's
// wait and keeps the lock until the other is back from that wait: stopped,
// or (the fault) holding the lock as well. The one stopped then waits
// again, and holds the lock once the first lets it go.
TEST(DirectoryLock, AWaiterWhoseLockFileWasRemovedTakesTheOneAtThePath) {
  test::TempDir dir;
  auto first = DirectoryLock::acquire(dir.path());
  std::atomic<int> holders = 1;  // the first
  std::atomic<bool> overlap = false;
  std::stop_source stop[2];
  std::atomic<bool> settled[2] = {false, false}, back[2] = {false, false};
  const auto hold = [&](int me) {
    auto lock = DirectoryLock::acquire(dir.path(), stop[me].get_token(), [&] { settled[me] = true; });
    settled[me] = true;
    back[me] = true;
    if (!lock) lock = DirectoryLock::acquire(dir.path());
    if (++holders > 1) overlap = true;
    stop[1 - me].request_stop();
    EXPECT_TRUE(comes(back[1 - me]));
    --holders;
  };
  std::thread second(hold, 0);
  ASSERT_TRUE(comes(settled[0]));
  std::filesystem::remove(dir / DirectoryLock::kFileName);
  std::thread third(hold, 1);
  EXPECT_TRUE(comes(settled[1]));
  --holders;
  first.reset();
  second.join();
  third.join();
  EXPECT_FALSE(overlap);
}

TEST(DirectoryLock, ALinkOrFifoInPlaceOfTheLockFileIsRefusedNotFollowed) {
  test::TempDir dir;
  const auto lock_file = dir / DirectoryLock::kFileName;
  test::write_bytes(dir / "outside", "kept");
  std::filesystem::create_symlink(dir / "outside", lock_file);
  EXPECT_THROW(DirectoryLock::acquire(dir.path()), FileError);
  EXPECT_EQ(test::read_bytes(dir / "outside"), "kept");
  std::filesystem::remove(lock_file);
  ASSERT_EQ(::mkfifo(lock_file.c_str(), 0644), 0);
  EXPECT_THROW(DirectoryLock::acquire(dir.path()), FileError);  // a plain open would block for a writer
}

// Each refusal names what is wrong: the link in the lock file's place, or
// the folder whose own path is a loop of links (not the lock file in it).
TEST(DirectoryLock, ARefusalNamesTheLinkOrTheFolderThatCannotBeResolved) {
  test::TempDir dir;
  std::filesystem::create_symlink(dir / "outside", dir / DirectoryLock::kFileName);
  std::filesystem::create_symlink("loop", dir / "loop");
  const struct {
    std::filesystem::path folder;
    std::string message;
  } cases[] = {
      {dir.path(), "cannot open " + (dir / DirectoryLock::kFileName).string() + ": a link is in its place"},
      {dir / "loop", "cannot open the folder " + (dir / "loop").string() + ": Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    try {
      DirectoryLock::acquire(c.folder);
      ADD_FAILURE() << c.folder << " was locked";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace tavelio
