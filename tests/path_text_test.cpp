/*
 * Turns UTF-8 names into filesystem paths and back, first as plain values and then through a real
 * folder, so that a damaged name shows either as changed text or as a file that is not found.
 */
#include "platform/path_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_file.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

TEST(PathText, NamesWithJapaneseAndSpacesRoundTrip) {
  const char* const names[] = {
      "/tmp/日本語 の フォルダ/原稿 1.docx",
      "C:/Users/山田 太郎/Documents/テキスト.txt",
      "한글/파일.txt",
      "relative/😀.txt",
  };
  for (const std::string name : names) {
    const std::filesystem::path path = path_from_utf8(name);
    EXPECT_EQ(utf8_from_path(path), name);
    // Joined again with the system's own separator ("\\" on Windows).
    std::string joined = name;
    // operator/ puts in a single separator, so just the last slash changes: on Windows
    // relative/😀.txt comes back as relative\😀.txt.
    joined[joined.rfind('/')] = static_cast<char>(std::filesystem::path::preferred_separator);
    EXPECT_EQ(utf8_from_path(path.parent_path() / path.filename()), joined);
  }
  EXPECT_EQ(utf8_from_path(path_from_utf8("/a/日本語 の フォルダ/原稿 1.docx").filename()), "原稿 1.docx");
  EXPECT_EQ(utf8_from_path(path_from_utf8("/a/日本語 の フォルダ/原稿 1.docx").parent_path().filename()), "日本語 の フォルダ");
}

TEST(PathText, AFileNamedInJapaneseIsFoundByItsName) {
  const test::TempDir dir;
  const std::string name = utf8_from_path(dir.path()) + "/日本語 の フォルダ";
  std::filesystem::create_directory(path_from_utf8(name));
  write_file_atomic(path_from_utf8(name + "/原稿.txt"), "本文");
  EXPECT_EQ(read_file_bytes(path_from_utf8(name + "/原稿.txt")), "本文");
  // The first entry is read without a check for the end, which works because the write above put a
  // file there.
  EXPECT_EQ(utf8_from_path(std::filesystem::directory_iterator(path_from_utf8(name))->path().filename()), "原稿.txt");
}

}  // namespace
}  // namespace tavelio
