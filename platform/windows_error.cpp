#include "platform/windows_error.h"

#include <windows.h>

#include "platform/utf8.h"

namespace tavelio {

std::string windows_error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (n == 0 || buffer == nullptr) return "error " + std::to_string(code);
  std::u16string text(buffer, buffer + n);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) text.pop_back();
  return utf8_from_utf16(text);
}

std::string last_windows_error_text() { return windows_error_text(GetLastError()); }

}  // namespace tavelio
