#include <windows.h>

#include "platform/narrow_file_name.h"

namespace tavelio {
namespace {

// `name` in the ANSI code page, or nothing when a character has no exact
// form there (Windows would put "?" or a look-alike in its place). The
// UTF-8 code page holds every name, and WideCharToMultiByte takes neither
// the flag nor the out-parameter that tell a lossy conversion for it.
std::optional<std::string> ansi_name(const std::wstring& name) {
  if (name.empty()) return std::string();
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL lossy = FALSE;
  BOOL* lossy_out = utf8 ? nullptr : &lossy;
  const int length = static_cast<int>(name.size());
  const int n = WideCharToMultiByte(CP_ACP, flags, name.data(), length, nullptr, 0, nullptr, lossy_out);
  if (n <= 0 || lossy) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(CP_ACP, flags, name.data(), length, out.data(), n, nullptr, lossy_out) != n || lossy)
    return std::nullopt;
  return out;
}

std::optional<std::wstring> short_name(const std::filesystem::path& path) {
  const DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring name(n, L'\0');
  const DWORD written = GetShortPathNameW(path.c_str(), name.data(), n);
  if (written == 0 || written >= n) return std::nullopt;
  name.resize(written);
  return name;
}

}  // namespace

std::optional<std::string> narrow_file_name(const std::filesystem::path& path, std::size_t max_bytes) {
  if (auto name = ansi_name(path.native()); name && name->size() <= max_bytes) return name;
  if (auto name = short_name(path))
    if (auto ansi = ansi_name(*name); ansi && ansi->size() <= max_bytes) return ansi;
  return std::nullopt;
}

}  // namespace tavelio
