#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/application_directory.h"
#include "platform/kakasi_dictionaries.h"
#include "platform/path_text.h"

namespace tavelio {
namespace {

// `path` in the ANSI code page, or nothing when a character has no exact
// form there (Windows would put "?" or a look-alike in its place).
std::optional<std::string> ansi_name(const std::wstring& path) {
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0,
                                    nullptr, &lossy);
  if (n <= 0 || lossy) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()), out.data(), n, nullptr,
                      &lossy);
  return out;
}

// A name of `path` that fopen() opens: the path itself, or its short form.
std::optional<std::string> fopen_name(const std::filesystem::path& path) {
  if (auto name = ansi_name(path.wstring())) return name;
  const DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring short_name(n, L'\0');
  const DWORD written = GetShortPathNameW(path.c_str(), short_name.data(), n);
  if (written == 0 || written >= n) return std::nullopt;
  short_name.resize(written);
  return ansi_name(short_name);
}

void use_dictionary(const char* variable, const std::filesystem::path& bundled) {
  if (std::getenv(variable) == nullptr) {
    const auto name = fopen_name(bundled);
    if (!name) throw std::runtime_error("KAKASI cannot open its dictionary " + utf8_from_path(bundled) + ": not found, or no name for it in the system's code page");
    _putenv_s(variable, name->c_str());
  }
  const char* name = std::getenv(variable);
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) throw std::runtime_error(std::string("KAKASI cannot open its dictionary ") + name + " (" + variable + ")");
  std::fclose(file);
}

}  // namespace

void use_bundled_kakasi_dictionaries() {
  const std::filesystem::path dir = application_directory() / L"kakasi";
  use_dictionary("KANWADICTPATH", dir / L"kanwadict");
  use_dictionary("ITAIJIDICTPATH", dir / L"itaijidict");
}

}  // namespace tavelio
