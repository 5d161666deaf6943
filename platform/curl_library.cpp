#include "platform/curl_library.h"

namespace tavelio {

const CurlLibrary& CurlLibrary::get() {
  // A failed load throws out of the initialiser, so the next call tries again.
  static const CurlLibrary api = [] {
    CurlLibrary loaded = load();
    loaded.global_init(CURL_GLOBAL_DEFAULT);
    return loaded;
  }();
  return api;
}

}  // namespace tavelio
