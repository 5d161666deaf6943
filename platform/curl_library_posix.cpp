// libcurl opened with dlopen on first use (curl_library.h says why).
#include <dlfcn.h>

#include <string>

#include "platform/curl_library.h"
#include "platform/https_client.h"

namespace tavelio {
namespace {

// Opens the shared library at run time and fills a CurlLibrary with the addresses of its
// functions, looked up by name. CurlLibrary::load makes one SharedLibrary, whose handle stays open
// until exit, and passes each field to resolve. A failed open or lookup ends in HttpError, so a
// caller never gets a partly filled table.
constexpr const char* kSoname = "libcurl.so.4";

// Owns the handle of the opened library. RTLD_NODELETE keeps the code mapped
// after dlclose at exit, for a transfer thread that may still be inside it.
class SharedLibrary {
 public:
  explicit SharedLibrary(const char* name) : handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    // A throw here means the destructor never runs, so dlclose never sees a null handle.
    if (handle_ == nullptr) throw HttpError(std::string("cannot load ") + name + ": " + dlerror());
  }
  // A copy would close the same handle twice.
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary() { dlclose(handle_); }

  // Function is deduced from the field, so the cast gives the address the type curl.h declares.
  // Nothing checks that the symbol's name matches the field.
  template <typename Function>
  void resolve(Function& f, const char* symbol) const {
    void* address = dlsym(handle_, symbol);
    if (address == nullptr) throw HttpError(std::string("cannot find ") + symbol + " in " + kSoname);
    f = reinterpret_cast<Function>(address);
  }

 private:
  void* handle_;
};

}  // namespace

CurlLibrary CurlLibrary::load() {
  // Opened on the first call. If the constructor throws, the next call opens it again; if a later
  // resolve throws, the next call reuses the open handle.
  static const SharedLibrary library(kSoname);
  CurlLibrary api{};
  library.resolve(api.global_init, "curl_global_init");
  library.resolve(api.easy_init, "curl_easy_init");
  library.resolve(api.easy_cleanup, "curl_easy_cleanup");
  library.resolve(api.easy_reset, "curl_easy_reset");
  library.resolve(api.easy_setopt, "curl_easy_setopt");
  library.resolve(api.easy_perform, "curl_easy_perform");
  library.resolve(api.easy_getinfo, "curl_easy_getinfo");
  library.resolve(api.easy_strerror, "curl_easy_strerror");
  library.resolve(api.slist_append, "curl_slist_append");
  library.resolve(api.slist_free_all, "curl_slist_free_all");
  library.resolve(api.multi_init, "curl_multi_init");
  library.resolve(api.multi_cleanup, "curl_multi_cleanup");
  library.resolve(api.multi_setopt, "curl_multi_setopt");
  library.resolve(api.multi_add_handle, "curl_multi_add_handle");
  library.resolve(api.multi_remove_handle, "curl_multi_remove_handle");
  library.resolve(api.multi_perform, "curl_multi_perform");
  library.resolve(api.multi_poll, "curl_multi_poll");
  library.resolve(api.multi_wakeup, "curl_multi_wakeup");
  library.resolve(api.multi_info_read, "curl_multi_info_read");
  library.resolve(api.multi_strerror, "curl_multi_strerror");
  library.resolve(api.share_init, "curl_share_init");
  library.resolve(api.share_setopt, "curl_share_setopt");
  return api;
}

}  // namespace tavelio
