#include "platform/windows_argument.h"

#include <algorithm>

namespace tavelio {

std::wstring quoted_windows_argument(std::wstring_view arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;  // pending, not yet written
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

namespace {

// What follows the program's name in `command_line`.
std::wstring_view command_line_tail(std::wstring_view command_line) {
  std::size_t end = 0;
  if (command_line.starts_with(L'"')) {
    const std::size_t quote = command_line.find(L'"', 1);
    end = quote == std::wstring_view::npos ? command_line.size() : quote + 1;
  } else {
    end = std::min(command_line.find_first_of(L" \t"), command_line.size());
  }
  return command_line.substr(end);
}

}  // namespace

std::wstring windows_command_line_for(std::wstring_view program, std::wstring_view command_line) {
  const std::wstring_view tail = command_line_tail(command_line);
  std::wstring out = quoted_windows_argument(program);
  // A quoted name ends at its quote ("tavelio"hangul is two arguments);
  // the space keeps them apart for readers of the line that do not know it.
  if (!tail.empty() && tail.front() != L' ' && tail.front() != L'\t') out.push_back(L' ');
  return out.append(tail);
}

}  // namespace tavelio
