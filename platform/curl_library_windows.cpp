// Windows links libcurl: its functions are taken as they are.
#include "platform/curl_library.h"

namespace tavelio {

// Fills the table with the addresses of the linked functions, so nothing here can throw. The
// values go in by position and must keep the order of the struct's fields: easy_cleanup and
// easy_reset share a type, so swapping them would still compile.
CurlLibrary CurlLibrary::load() {
  return {&::curl_global_init,       &::curl_easy_init,          &::curl_easy_cleanup,   &::curl_easy_reset,
          &::curl_easy_setopt,       &::curl_easy_perform,       &::curl_easy_getinfo,   &::curl_easy_strerror,
          &::curl_slist_append,      &::curl_slist_free_all,     &::curl_multi_init,     &::curl_multi_cleanup,
          &::curl_multi_setopt,      &::curl_multi_add_handle,   &::curl_multi_remove_handle,
          &::curl_multi_perform,     &::curl_multi_poll,         &::curl_multi_wakeup,   &::curl_multi_info_read,
          &::curl_multi_strerror,    &::curl_share_init,         &::curl_share_setopt};
}

}  // namespace tavelio
