// Replacing a file that another program holds open for a moment, as virus
// scanners, OneDrive and indexers do on Windows: the replace waits for it a
// short, bounded time, then fails naming the file.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>
#include <utility>

#include "platform/text_file.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

// replace2.txt, held open as a scanner holds it: for reading, without
// delete sharing, so that nothing can be moved over it while it is open.
class HeldFile : public ::testing::Test {
 protected:
  HeldFile() {
    test::write_bytes(target, "old");
    held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~HeldFile() override { let_go(); }
  void let_go() {
    if (held != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(held, INVALID_HANDLE_VALUE));
  }

  test::TempDir dir;
  const std::filesystem::path target = dir / "replace2.txt";
  HANDLE held = INVALID_HANDLE_VALUE;
};

TEST_F(HeldFile, IsReplacedOnceItIsLetGo) {
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread scanner([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    let_go();
  });
  EXPECT_NO_THROW(write_file_atomic(target, "new"));
  scanner.join();
  EXPECT_EQ(test::read_bytes(target), "new");
}

TEST_F(HeldFile, HeldThroughoutTheReplaceFailsNamingIt) {
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  try {
    write_file_atomic(target, "new");
    ADD_FAILURE() << "replaced while held";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), target);
  }
  let_go();
  EXPECT_EQ(test::read_bytes(target), "old");
}

}  // namespace
}  // namespace tavelio
