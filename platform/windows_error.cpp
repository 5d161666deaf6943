/*
 * Turns Windows error codes into UTF-8 text: the system's UTF-16 message is fetched, trimmed at
 * its end and converted.
 */
#include "platform/windows_error.h"

#include <windows.h>

#include "platform/utf8.h"

namespace tavelio {

std::string windows_error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  // IGNORE_INSERTS leaves "%1" in the message for the overload with a file name to fill in.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (n == 0 || buffer == nullptr) return "error " + std::to_string(code);
  std::u16string text(buffer, buffer + n);
  // FormatMessageW allocated the buffer, so it is freed here once copied.
  LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) text.pop_back();
  return utf8_from_utf16(text);
}

std::string windows_error_text(unsigned long code, std::string_view file_name) {
  std::string text = windows_error_text(code);
  // Steps past the inserted name, so a name that itself contains "%1" is not expanded again.
  for (std::size_t at = 0; (at = text.find("%1", at)) != std::string::npos; at += file_name.size())
    text.replace(at, 2, file_name);
  return text;
}

std::string last_windows_error_text() { return windows_error_text(GetLastError()); }

std::string last_windows_error_text(std::string_view file_name) { return windows_error_text(GetLastError(), file_name); }

}  // namespace tavelio
