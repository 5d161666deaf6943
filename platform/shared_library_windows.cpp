/*
 * Holds one module handle from constructor to destructor, which gives back the reference that
 * loading took. Pointers from symbol() are usable only while the library stays loaded.
 */
#include <windows.h>

#include <string>

#include "platform/application_directory.h"
#include "platform/path_text.h"
#include "platform/shared_library.h"
#include "platform/windows_error.h"

namespace tavelio {
namespace {

// The program's folder first: a DLL of the package beside tavelio.exe, not
// one of the same name elsewhere on the system's search path.
HMODULE load(const std::string& name) {
  const std::filesystem::path beside = application_directory() / path_from_utf8(name);
  // The flag makes the DLL's own dependencies be searched for in its folder rather than the
  // program's.
  if (HMODULE module = LoadLibraryExW(beside.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) return module;
  if (HMODULE module = LoadLibraryW(path_from_utf8(name).c_str())) return module;
  // The reason given is the second attempt's.
  throw SharedLibraryError("cannot load " + name + ": " + last_windows_error_text(name));
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& name) : name_(name), handle_(load(name)) {}

SharedLibrary::~SharedLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* SharedLibrary::symbol(const char* symbol) const {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), symbol);
  if (address == nullptr) throw SharedLibraryError(std::string("cannot find ") + symbol + " in " + name_);
  return reinterpret_cast<void*>(address);
}

std::filesystem::path SharedLibrary::file() const {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    // A full buffer means the name was cut off. With MAX_PATH at 260, a name of 300 units returns
    // 260, the buffer grows to 520, and the next call returns 300, to which the string is trimmed.
    const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(handle_), name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) throw SharedLibraryError("cannot tell where " + name_ + " was loaded from: " + last_windows_error_text());
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name);
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace tavelio
