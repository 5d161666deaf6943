#include "platform/application_directory.h"

#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/windows_error.h"

namespace tavelio {

std::filesystem::path application_directory() {
  // A path may be longer than MAX_PATH; the buffer grows until the name fits.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) throw std::runtime_error("cannot find the program's own path: " + last_windows_error_text());
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace tavelio
