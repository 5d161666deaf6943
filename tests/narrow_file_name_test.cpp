// The C library's own fopen() opens a file by the name narrow_file_name()
// gives for its folder: a folder named in Japanese (on Windows without the
// UTF-8 code page, one the ANSI code page cannot name), and one whose name
// is longer than a library's buffer takes.
#include "platform/narrow_file_name.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/path_text.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;

// What fopen() reads from `folder_name`/phontab; empty when it cannot open it.
std::string read_with_fopen(const std::string& folder_name) {
  std::FILE* file = std::fopen((folder_name + "/phontab").c_str(), "rb");
  if (file == nullptr) return "";
  char bytes[16] = {};
  const std::size_t n = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  return std::string(bytes, n);
}

class NarrowFileName : public ::testing::Test {
 protected:
  NarrowFileName() {
    fs::create_directories(folder);
    test::write_bytes(folder / "phontab", "voice data");
  }
  test::TempDir dir;
  const fs::path folder = dir.path() / path_from_utf8("音声 データ") / path_from_utf8("韓国語の声のフォルダ");
};

TEST_F(NarrowFileName, OpensAFolderNamedInJapanese) {
  const auto name = narrow_file_name(folder);
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(read_with_fopen(*name), "voice data") << *name;
}

// Longer than the limit: on Windows the short (8.3) form stands in, which
// is ASCII and short; a Linux name has no other form.
TEST_F(NarrowFileName, ANameLongerThanTheLimitGivesItsShortFormOrNothing) {
  const std::string whole = utf8_from_path(folder);
  const auto limited = narrow_file_name(folder, whole.size() - 1);
#ifdef _WIN32
  ASSERT_TRUE(limited.has_value()) << "no short name for " << whole;
  EXPECT_LT(limited->size(), whole.size());
  EXPECT_EQ(read_with_fopen(*limited), "voice data") << *limited;
#else
  EXPECT_FALSE(limited.has_value()) << *limited;
#endif
}

}  // namespace
}  // namespace tavelio
