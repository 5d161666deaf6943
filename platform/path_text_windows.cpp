/*
 * Converts names through UTF-16, copying units between std::wstring and std::u16string because the
 * two are distinct types of equal width.
 */
#include "platform/path_text.h"
#include "platform/utf8.h"

namespace tavelio {

// wchar_t is a UTF-16 unit on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::filesystem::path path_from_utf8(std::string_view text) {
  const std::u16string wide = utf16_from_utf8(text);
  // A surrogate pair stays two units here.
  return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
}

std::string utf8_from_path(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return utf8_from_utf16(std::u16string(wide.begin(), wide.end()));
}

}  // namespace tavelio
