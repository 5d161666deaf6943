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

}  // namespace
}  // namespace tavelio
