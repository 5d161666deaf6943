#include "platform/windows_argument.h"

#include <gtest/gtest.h>

namespace tavelio {
namespace {

struct ArgumentCase {
  const char* what;
  std::wstring arg;
  std::wstring quoted;
};

// What CommandLineToArgvW must read back as `arg`: 2n backslashes before a
// quote give n and end the argument, 2n+1 give n and a quote; backslashes
// elsewhere are literal.
TEST(WindowsArgument, QuotesSoThatSplittingGivesTheArgumentBack) {
  const ArgumentCase cases[] = {
      {"empty", L"", L"\"\""},
      {"a folder with spaces", L"C:\\Users\\山田 太郎\\save", L"\"C:\\Users\\山田 太郎\\save\""},
      {"a trailing backslash", L"C:\\dir\\", L"\"C:\\dir\\\\\""},
      {"two trailing backslashes", L"\\\\server\\share\\\\", L"\"\\\\server\\share\\\\\\\\\""},
      {"a quote", L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {"backslashes before a quote", L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
      {"a backslash before an ordinary character", L"a\\b", L"\"a\\b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted_windows_argument(c.arg), c.quoted) << c.what;
}

// tavelio.com hands its command line to tavelio.exe: the program's name is
// read by its own rules (quotes without escapes, or up to a space or tab)
// and replaced; what follows goes on unchanged, spaces and escapes alike,
// so that tavelio.exe splits it as tavelio.com's caller meant.
TEST(WindowsArgument, CommandLineForAnotherProgramKeepsTheArguments) {
  const std::wstring program = L"C:\\タベリオ 配布\\tavelio.exe";
  const std::wstring name = L"\"C:\\タベリオ 配布\\tavelio.exe\"";
  const struct {
    const char* what;
    std::wstring command_line;
    std::wstring after_name;
  } cases[] = {
      {"a bare name", L"tavelio hangul", L" hangul"},
      {"a quoted path with spaces", L"\"C:\\a b\\tavelio.com\" reading", L" reading"},
      {"no arguments", L"tavelio", L""},
      {"an empty line", L"", L""},
      {"spacing and quoting kept", L"tavelio   convert  \"a  b.txt\" ", L"   convert  \"a  b.txt\" "},
      {"a tab after the name", L"tavelio\tchunk", L"\tchunk"},
      {"escapes kept as written", L"tavelio convert \"C:\\dir\\\\\" \"say \\\"hi\\\"\"",
       L" convert \"C:\\dir\\\\\" \"say \\\"hi\\\"\""},
      {"no escape in the name's quotes", L"\"C:\\x\\\"y z", L" y z"},
      {"an argument right after the quoted name", L"\"tavelio\"hangul", L" hangul"},
      {"a name whose quote never closes", L"\"C:\\a b\\tavelio.com reading", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(windows_command_line_for(program, c.command_line), name + c.after_name) << c.what;
}

}  // namespace
}  // namespace tavelio
