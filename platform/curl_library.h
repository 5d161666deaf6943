// libcurl, loaded when the first HTTPS session starts.
//
// libcurl and the TLS, Kerberos and LDAP libraries behind it take about
// 20 ms to load and relocate at every process start, most of a short
// command's start-up, although only the speech stage needs them. So on
// Linux the program does not link libcurl: it opens libcurl.so.4 (the ABI
// that has been stable since 2006) on first use and takes the functions
// below from it. The cost is that a missing libcurl shows up when speech
// starts, as an HTTPS error, rather than when the program starts. Windows
// links libcurl as usual.
#pragma once

#include <curl/curl.h>

namespace tavelio {

struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_setopt) multi_setopt;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_strerror) multi_strerror;
  decltype(&::curl_share_init) share_init;
  decltype(&::curl_share_setopt) share_setopt;

  // The functions, with curl_global_init done; loaded once, thread-safe.
  // Throws HttpError when libcurl cannot be loaded.
  static const CurlLibrary& get();

 private:
  // The system's side (curl_library_posix.cpp, curl_library_windows.cpp):
  // the functions as found, before curl_global_init. Throws HttpError.
  static CurlLibrary load();
};

}  // namespace tavelio
