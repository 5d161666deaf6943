/*
 * Widens the name to UTF-16 for the lookup and turns the value found back into UTF-8.
 */
#include <cstdlib>

#include "platform/environment.h"
#include "platform/utf8.h"

namespace tavelio {
namespace {

std::wstring wide(const std::string& text) {
  const std::u16string u16 = utf16_from_utf8(text);
  // wchar_t is 16 bits on Windows, so the units copy across one for one.
  return std::wstring(u16.begin(), u16.end());
}

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
  const wchar_t* value = ::_wgetenv(wide(name).c_str());
  if (value == nullptr || *value == L'\0') return std::nullopt;
  const std::wstring_view v(value);
  return utf8_from_utf16(std::u16string(v.begin(), v.end()));
}

}  // namespace tavelio
