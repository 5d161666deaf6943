// Reading files on POSIX systems, where a FIFO, a device and a symbolic
// link can stand at a file's path.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/docx_document.h"
#include "platform/regular_file.h"
#include "platform/text_file.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

using test::TempDir;

// A FIFO would block a plain open() until a writer comes, and /dev/zero
// never ends: neither may ever be read as a file.
TEST(TextFile, OnlyRegularFilesAreReadAndNothingBlocks) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "f.txt").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "x.txt");
  std::filesystem::create_symlink("/dev/zero", dir / "x.docx");
  std::filesystem::create_directory(dir / "d.txt");
  test::write_bytes(dir / "real.txt", "ok");
  std::filesystem::create_symlink(dir / "real.txt", dir / "link.txt");

  for (const char* name : {"f.txt", "x.txt", "d.txt"}) {
    EXPECT_FALSE(is_regular_file_at(dir / name)) << name;
    EXPECT_THROW(read_file_bytes(dir / name), FileError) << name;
  }
  for (const char* name : {"f.txt", "x.docx"}) EXPECT_THROW(DocxDocument::open(dir / name).paragraph_texts(), std::exception) << name;
  EXPECT_TRUE(is_regular_file_at(dir / "link.txt"));
  EXPECT_EQ(read_file_bytes(dir / "link.txt"), "ok");
}

}  // namespace
}  // namespace tavelio
