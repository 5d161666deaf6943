#include "platform/https_client.h"

#include "platform/curl_library.h"
#include "platform/environment.h"

#include <algorithm>
#include <exception>

namespace tavelio {
namespace {


struct SlistDeleter {
  void operator()(curl_slist* list) const { CurlLibrary::get().slist_free_all(list); }
};

struct Transfer {
  HttpResponse response;
  std::stop_token stop;
  std::size_t max_body = 0;
  bool too_large = false;
  // A failure inside a callback; libcurl is told to stop, and get() rethrows
  // it once curl_easy_perform has returned.
  std::exception_ptr failure;
};

// Nothing may unwind through libcurl: `step` runs guarded, and a failure
// makes the callback return `stop`, which fails the transfer.
template <typename Result, typename Step>
Result guarded(Transfer* t, Result stop, Step step) {
  try {
    return step();
  } catch (...) {
    t->failure = std::current_exception();
    return stop;
  }
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  return guarded(t, std::size_t{0}, [&]() -> std::size_t {
    const std::size_t n = size * count;
    if (t->response.body.size() + n > t->max_body) {
      t->too_large = true;
      return 0;  // makes libcurl fail the transfer
    }
    t->response.body.append(data, n);
    return n;
  });
}

// Keeps the reason phrase of the last status line (redirects send several).
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  return guarded(t, std::size_t{0}, [&]() -> std::size_t {
    const std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
      const auto first = line.find(' ');
      const auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
      t->response.reason = second == std::string_view::npos ? "" : std::string(line.substr(second + 1));
    }
    return n;
  });
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  const auto* t = static_cast<const Transfer*>(user);
  return t->stop.stop_requested() ? 1 : 0;
}

using Clock = std::chrono::steady_clock;

}  // namespace

struct HttpsSession::Impl {
  CURL* curl = nullptr;
  HttpsOptions options;
  Clock::time_point deadline;  // of the whole session
  char error[CURL_ERROR_SIZE] = {};

  // The time the next GET may take: its own limit, or what is left of the
  // session's. Throws when nothing is left.
  std::chrono::milliseconds request_time() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
      throw HttpError("gave up: the requests took longer than " + std::to_string(options.session_limit.count()) +
                      " seconds in all");
    return std::min<std::chrono::milliseconds>(options.request_limit, left);
  }
};

HttpsSession::HttpsSession(HttpsOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  impl_->deadline = Clock::now() + options.session_limit;
  impl_->curl = CurlLibrary::get().easy_init();
  if (impl_->curl == nullptr) throw HttpError("cannot start an HTTPS session");
}

HttpsSession::~HttpsSession() { CurlLibrary::get().easy_cleanup(impl_->curl); }

HttpResponse HttpsSession::get(const std::string& url, const std::vector<HttpHeader>& headers) {
  if (impl_->options.stop.stop_requested()) throw HttpError("aborted: the window is closing");
  const auto time_limit = impl_->request_time();
  const CurlLibrary& curl_api = CurlLibrary::get();
  CURL* curl = impl_->curl;
  curl_api.easy_reset(curl);  // keeps the open connection, clears the last request's options

  std::unique_ptr<curl_slist, SlistDeleter> header_list;
  for (const HttpHeader& h : headers) {
    curl_slist* extended = curl_api.slist_append(header_list.get(), (h.name + ": " + h.value).c_str());
    if (extended == nullptr) throw HttpError("out of memory for request headers");
    header_list.release();
    header_list.reset(extended);
  }

  Transfer transfer;
  transfer.max_body = impl_->options.max_body_bytes;
  transfer.stop = impl_->options.stop;
  impl_->error[0] = '\0';
  curl_api.easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_api.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_api.easy_setopt(curl, CURLOPT_HTTPHEADER, header_list.get());
  curl_api.easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);  // keeps the reason phrase
  curl_api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_api.easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Without CURL_CA_BUNDLE: the system's trust (on Windows, Schannel and
  // the certificate store). With it: that file's certificates alone.
  if (const auto bundle = environment_variable("CURL_CA_BUNDLE")) {
    curl_api.easy_setopt(curl, CURLOPT_CAINFO, bundle->c_str());
#ifdef _WIN32
    // Schannel asks each certificate's revocation service, and a private CA
    // in such a file (the tests' loopback server) names none: the check
    // would fail every request. Certificates from the system store are
    // still checked.
    curl_api.easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE));
#endif
  }
  curl_api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(impl_->options.connect_timeout.count()));
  curl_api.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, impl_->options.min_bytes_per_second);
  curl_api.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(impl_->options.rate_window.count()));
  curl_api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()));
  curl_api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_api.easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_api.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_api.easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_api.easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_api.easy_setopt(curl, CURLOPT_ERRORBUFFER, impl_->error);

  const CURLcode rc = curl_api.easy_perform(curl);
  if (transfer.failure) std::rethrow_exception(transfer.failure);
  if (rc != CURLE_OK) {
    std::string text = impl_->error[0] != '\0' ? impl_->error : curl_api.easy_strerror(rc);
    if (transfer.too_large) text = "response body larger than " + std::to_string(transfer.max_body) + " bytes";
    throw HttpError(text);
  }
  curl_api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  return std::move(transfer.response);
}


}  // namespace tavelio
