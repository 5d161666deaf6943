/*
 * Takes the lock on one temporary directory in the test thread, then again from a second thread,
 * whose callback tells that it has begun to wait. That wait must end in one of two ways: with the
 * lock once the first holder is reset, or with an empty result after a stop request.
 */
#include "platform/directory_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace tavelio {
namespace {

TEST(DirectoryLock, ASecondHolderWaitsUntilTheFirstReleases) {
  test::TempDir dir;
  auto first = DirectoryLock::acquire(dir.path());
  ASSERT_TRUE(first);

  std::atomic<bool> waited = false, held = false;
  std::thread second([&] {
    auto lock = DirectoryLock::acquire(dir.path(), {}, [&] { waited = true; });
    held = lock.has_value();
  });
  EXPECT_TRUE(test::wait_until([&] { return waited.load(); })) << "the second holder never waited";
  // `first` is still held here, so true would mean two holders at once.
  EXPECT_FALSE(held);
  first.reset();
  second.join();
  EXPECT_TRUE(held);
}

TEST(DirectoryLock, AStopRequestEndsTheWait) {
  test::TempDir dir;
  auto first = DirectoryLock::acquire(dir.path());
  std::stop_source stop;
  std::atomic<bool> waited = false;
  std::optional<DirectoryLock> second;
  std::thread waiter([&] { second = DirectoryLock::acquire(dir.path(), stop.get_token(), [&] { waited = true; }); });
  EXPECT_TRUE(test::wait_until([&] { return waited.load(); })) << "the second holder never waited";
  stop.request_stop();
  // `second` is a plain optional written by the thread, so it may be read only after the join.
  waiter.join();
  EXPECT_FALSE(second);
}

}  // namespace
}  // namespace tavelio
