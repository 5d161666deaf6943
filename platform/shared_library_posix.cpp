/*
 * Ties one dlopen handle to the object's lifetime and looks up symbols and the file name through
 * it. A failed open throws from the constructor, so the destructor never sees a null handle.
 */
#include <dlfcn.h>
#include <link.h>

#include "platform/path_text.h"
#include "platform/shared_library.h"

namespace tavelio {

// Without RTLD_NODELETE, so that the last dlclose unloads the library.
SharedLibrary::SharedLibrary(const std::string& name) : name_(name), handle_(dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) throw SharedLibraryError("cannot load " + name + ": " + dlerror());
}

SharedLibrary::~SharedLibrary() { dlclose(handle_); }

void* SharedLibrary::symbol(const char* symbol) const {
  void* address = dlsym(handle_, symbol);
  // A symbol whose value is null counts as missing too.
  if (address == nullptr) throw SharedLibraryError(std::string("cannot find ") + symbol + " in " + name_);
  return address;
}

std::filesystem::path SharedLibrary::file() const {
  const link_map* map = nullptr;
  // An empty name gives no path to return, so it fails like a failed query.
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr || *map->l_name == '\0')
    throw SharedLibraryError("cannot tell where " + name_ + " was loaded from");
  return path_from_utf8(map->l_name);
}

}  // namespace tavelio
