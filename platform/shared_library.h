// A shared library opened while its owner lives, for a library whose state
// must start afresh: closing the last owner takes the library, and every
// static variable in it, out of the process, and the next owner finds it as
// it was at its first load. (libcurl, opened once for the whole process, has
// its own loader: curl_library.h.)
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tavelio {

class SharedLibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SharedLibrary {
 public:
  // Opens `name` (a file name, "libespeak-ng.so.1") where the system looks
  // for libraries; on Windows the program's own folder comes first. Throws
  // SharedLibraryError naming the library and the system's reason.
  explicit SharedLibrary(const std::string& name);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  // The function or object `symbol`; throws SharedLibraryError when the
  // library has none of that name.
  void* symbol(const char* symbol) const;
  template <typename Function>
  void resolve(Function& f, const char* name) const {
    f = reinterpret_cast<Function>(symbol(name));
  }

  // The file the library was loaded from, as the system found it.
  std::filesystem::path file() const;

 private:
  std::string name_;
  void* handle_;
};

}  // namespace tavelio
