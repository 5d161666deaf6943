// Replacing a file that another program holds open for a moment, as virus
// scanners, OneDrive and indexers do on Windows: the replace waits for it a
// short, bounded time, then fails naming the file.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/text_file.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

// Opens `path` as a scanner does: for reading, without delete sharing, so
// that nothing can be moved over it while it is open.
HANDLE hold(const std::filesystem::path& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(TextFileReplace, AFileHeldForAMomentIsReplacedOnceItIsLetGo) {
  test::TempDir dir;
  const auto target = dir / "replace2.txt";
  test::write_bytes(target, "old");
  const HANDLE held = hold(target);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread let_go([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CloseHandle(held);
  });
  EXPECT_NO_THROW(write_file_atomic(target, "new"));
  let_go.join();
  EXPECT_EQ(test::read_bytes(target), "new");
}

TEST(TextFileReplace, AFileHeldThroughoutFailsNamingIt) {
  test::TempDir dir;
  const auto target = dir / "replace2.txt";
  test::write_bytes(target, "old");
  const HANDLE held = hold(target);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  try {
    write_file_atomic(target, "new");
    ADD_FAILURE() << "replaced while held";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), target);
  }
  CloseHandle(held);
  EXPECT_EQ(test::read_bytes(target), "old");
}

}  // namespace
}  // namespace tavelio
