/*
 * Checks reading and writing of text files against raw bytes in a temporary directory made afresh
 * for each test. Bad UTF-8 yields an empty optional, while a path that cannot be read or replaced
 * throws FileError.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include "platform/regular_file.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

using test::TempDir;

TEST(TextFile, ReadsEveryLineEndingAsOneBreakAndKeepsTheByteOrderMark) {
  // A carriage return pairs only with a line feed right after it: "\r\r\n" is a lone return and a
  // pair, so two breaks, and "\n\r" is two as well.
  struct Case {
    const char* bytes;
    const char* text;
  } const cases[] = {
      {"a\r\nb", "a\nb"},       {"a\nb", "a\nb"},     {"a\rb", "a\nb"},
      {"a\r\r\nb", "a\n\nb"},   {"a\n\rb", "a\n\nb"}, {"\xEF\xBB\xBFx\r", "\xEF\xBB\xBFx\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    test::write_bytes(dir / "in.txt", c.bytes);
    EXPECT_EQ(read_utf8_text(dir / "in.txt"), std::optional<std::string>(c.text)) << c.bytes;
  }
}

TEST(TextFile, InvalidUtf8IsNoText) {
  TempDir dir;
  test::write_bytes(dir / "sjis.txt", "\x82\xA0\x82\xA2");  // あい in Shift_JIS
  EXPECT_EQ(read_utf8_text(dir / "sjis.txt"), std::nullopt);
}

TEST(TextFile, WritesUtf8WithoutByteOrderMarkAndLeavesNoTemporaryFile) {
  TempDir dir;
  write_text_file(dir / "out.txt", "あ\nい");
  // The "\n" handed in comes out as kLineEnding, so the expected bytes follow the platform.
  EXPECT_EQ(test::read_bytes(dir / "out.txt"), std::string("あ") + std::string(kLineEnding) + "い");
  write_text_file(dir / "out.txt", "replaced");
  EXPECT_EQ(test::read_bytes(dir / "out.txt"), "replaced");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  // The one entry is out.txt itself; a leftover temporary file beside it would make two.
  EXPECT_EQ(files, 1u);
}

TEST(TextFile, FailedReplaceLeavesNoTemporaryFileAndNamesThePath) {
  TempDir dir;
  std::filesystem::create_directory(dir / "taken");
  // The file inside shows that the failed write neither emptied nor removed the directory.
  test::write_bytes(dir / "taken" / "inside.txt", "old");
  try {
    write_text_file(dir / "taken", "new");
    // Reached only when nothing was thrown, which would otherwise pass unnoticed.
    ADD_FAILURE() << "replacing a directory should fail";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("taken"), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::read_bytes(dir / "taken" / "inside.txt"), "old");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  // The iterator does not descend, so "taken" counts once and inside.txt not at all.
  EXPECT_EQ(entries, 1u);
}

TEST(TextFile, ADirectoryIsNeverReadAsAFile) {
  TempDir dir;
  std::filesystem::create_directory(dir / "d.txt");
  EXPECT_FALSE(is_regular_file_at(dir / "d.txt"));
  EXPECT_THROW(read_file_bytes(dir / "d.txt"), FileError);
}

TEST(TextFile, MissingFileThrowsWithItsPath) {
  TempDir dir;
  try {
    read_file_bytes(dir / "gone.txt");
    ADD_FAILURE() << "the read should fail";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("gone.txt"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tavelio
