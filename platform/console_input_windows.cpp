#include "platform/console_input.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/utf8.h"

namespace tavelio {
namespace {

constexpr wchar_t kEndOfInput = L'\x1a';  // Ctrl+Z, as the console gives it

// The console ends each line it hands over with CR LF; the commands take
// "\n", as from a file.
std::u16string lf_line_breaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) out.push_back(text[i]);
  return out;
}

}  // namespace

std::optional<std::string> read_console_input() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (in == nullptr || in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode)) return std::nullopt;
  std::u16string typed;
  wchar_t block[4096];
  // A line at a time (the console's line editing), until the Ctrl+Z. A
  // read of nothing is a Ctrl+C (or the console gone): the end as well.
  for (;;) {
    DWORD n = 0;
    if (!ReadConsoleW(in, block, static_cast<DWORD>(std::size(block)), &n, nullptr) || n == 0) break;
    const std::wstring_view line(block, n);
    const std::size_t end = std::min(line.find(kEndOfInput), line.size());
    typed.append(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(end));
    if (end < line.size()) break;
  }
  return utf8_from_utf16(lf_line_breaks(typed));
}

std::string non_utf8_input_advice() {
  const UINT code_page = GetConsoleCP();  // 0 without a console
  if (code_page == 0 || code_page == CP_UTF8) return {};
  return " (this console's code page is " + std::to_string(code_page) +
         ": run chcp 65001 first, so that cmd passes text on as UTF-8, and save files as UTF-8)";
}

}  // namespace tavelio
