#include "platform/windows_argument.h"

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

}  // namespace tavelio
