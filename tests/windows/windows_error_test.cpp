// The system's messages as the program prints them: inserts are never
// read as arguments, and a message about a file names it.
#include "platform/windows_error.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace tavelio {
namespace {

TEST(WindowsErrorText, MessagesWithAnInsertNameTheFileOrKeepItAsItIs) {
  // "%1 is not a valid Win32 application." and the like: what ShellExecuteExW
  // leaves for a file type without an application.
  const std::string plain = windows_error_text(ERROR_BAD_EXE_FORMAT);
  ASSERT_NE(plain.find("%1"), std::string::npos) << plain;
  const std::string named = windows_error_text(ERROR_BAD_EXE_FORMAT, "音声 sound.mp3");
  EXPECT_EQ(named.find("%1"), std::string::npos) << named;
  EXPECT_NE(named.find("音声 sound.mp3"), std::string::npos) << named;
  // A name with a "%1" of its own is put in once, not again and again.
  EXPECT_NE(windows_error_text(ERROR_BAD_EXE_FORMAT, "a%1b").find("a%1b"), std::string::npos);
}

TEST(WindowsErrorText, MessagesWithoutInsertsAndUnknownCodes) {
  const std::string text = windows_error_text(ERROR_FILE_NOT_FOUND, "x.txt");
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text, windows_error_text(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(text.ends_with("\n"));
  EXPECT_EQ(windows_error_text(0x2FFFFFFF), "error 805306367");
}

}  // namespace
}  // namespace tavelio
