// The directory lock on Windows needs no second lock on the directory: a
// lock file held open cannot be removed or renamed there.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "platform/directory_lock.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

TEST(DirectoryLockWindows, AHeldLockFileCannotBeRemovedOrRenamed) {
  test::TempDir dir;
  auto lock = DirectoryLock::acquire(dir.path());
  ASSERT_TRUE(lock);
  const auto file = dir / DirectoryLock::kFileName;
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::remove(file, ec));
  EXPECT_TRUE(ec) << "removed while held";
  ec.clear();
  std::filesystem::rename(file, dir / "moved.lock", ec);
  EXPECT_TRUE(ec) << "renamed while held";
  EXPECT_TRUE(std::filesystem::exists(file));
  lock.reset();
  EXPECT_TRUE(std::filesystem::remove(file)) << "removable once released";
}

}  // namespace
}  // namespace tavelio
