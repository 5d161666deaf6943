#include "platform/https_client.h"

#include "platform/curl_library.h"
#include "platform/environment.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <mutex>

namespace tavelio {
namespace {

using Clock = std::chrono::steady_clock;

struct SlistDeleter {
  void operator()(curl_slist* list) const { CurlLibrary::get().slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

struct Transfer {
  HttpResponse response;
  std::stop_token stop;
  std::size_t max_body = 0;
  bool too_large = false;
  // A failure inside a callback; libcurl is told to stop, and the caller
  // rethrows it once the transfer has ended.
  std::exception_ptr failure;
  char error[CURL_ERROR_SIZE] = {};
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

HeaderList header_list(const std::vector<HttpHeader>& headers) {
  const CurlLibrary& curl_api = CurlLibrary::get();
  HeaderList list;
  for (const HttpHeader& h : headers) {
    curl_slist* extended = curl_api.slist_append(list.get(), (h.name + ": " + h.value).c_str());
    if (extended == nullptr) throw HttpError("out of memory for request headers");
    list.release();
    list.reset(extended);
  }
  return list;
}

// The connections, TLS sessions and name lookups of every transfer in the
// process, kept between batches: a save that follows another (auto mode
// converting each save of a file) asks on the connection the last one
// left open, with no new TCP and TLS handshake. libcurl checks that a kept
// connection is alive and was made with the same TLS settings before it
// reuses one, and drops one idle for two minutes. Never freed: transfers
// may run until the process ends.
class SharedConnections {
 public:
  static CURLSH* handle() {
    static SharedConnections* const shared = new SharedConnections;
    return shared->share_;
  }

 private:
  SharedConnections() {
    const CurlLibrary& curl_api = CurlLibrary::get();
    share_ = curl_api.share_init();
    if (share_ == nullptr) return;  // each batch keeps its own connections
    curl_api.share_setopt(share_, CURLSHOPT_LOCKFUNC, &SharedConnections::lock);
    curl_api.share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &SharedConnections::unlock);
    curl_api.share_setopt(share_, CURLSHOPT_USERDATA, this);
    for (const curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS})
      curl_api.share_setopt(share_, CURLSHOPT_SHARE, data);
  }
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<SharedConnections*>(self)->mutexes_[data % kKinds].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<SharedConnections*>(self)->mutexes_[data % kKinds].unlock();
  }

  static constexpr int kKinds = CURL_LOCK_DATA_LAST;
  CURLSH* share_ = nullptr;
  std::mutex mutexes_[kKinds];
};

// Every option of one GET, on a handle that is new or was reset.
void configure(CURL* curl, const std::string& url, curl_slist* headers, Transfer& transfer, const HttpsOptions& options,
               std::chrono::milliseconds time_limit) {
  const CurlLibrary& curl_api = CurlLibrary::get();
  transfer.max_body = options.max_body_bytes;
  transfer.stop = options.stop;
  curl_api.easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_api.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_api.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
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
  curl_api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
  curl_api.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options.min_bytes_per_second);
  curl_api.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.rate_window.count()));
  curl_api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()));
  curl_api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_api.easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_api.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_api.easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_api.easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_api.easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.error);
  if (CURLSH* shared = SharedConnections::handle()) curl_api.easy_setopt(curl, CURLOPT_SHARE, shared);
}

// "4 MiB (4194304 bytes)", or the bytes alone when not whole mebibytes.
std::string size_text(std::size_t bytes) {
  constexpr std::size_t kMiB = 1u << 20;
  const std::string exact = std::to_string(bytes) + " bytes";
  if (bytes == 0 || bytes % kMiB != 0) return exact;
  return std::to_string(bytes / kMiB) + " MiB (" + exact + ")";
}

// The response of an ended transfer, or its failure as HttpError.
HttpResponse finish(CURL* curl, Transfer& transfer, CURLcode rc) {
  const CurlLibrary& curl_api = CurlLibrary::get();
  if (transfer.failure) std::rethrow_exception(transfer.failure);
  if (transfer.too_large) throw HttpBodyTooLarge("response body larger than " + size_text(transfer.max_body));
  if (rc != CURLE_OK) {
    std::string text = transfer.error[0] != '\0' ? transfer.error : curl_api.easy_strerror(rc);
    if (rc == CURLE_ABORTED_BY_CALLBACK && transfer.stop.stop_requested()) text = "aborted: the window is closing";
    if (rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_COULDNT_CONNECT)
      throw HttpUnreachable(text);
    throw HttpError(text);
  }
  curl_api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  return std::move(transfer.response);
}

// The time the session's requests have in all.
struct SessionClock {
  explicit SessionClock(const HttpsOptions& options)
      : deadline(options.deadline.value_or(Clock::now() + options.session_limit)), options(options) {}

  // The time the next GET may take: its own limit, or what is left of the
  // session's. Throws when nothing is left.
  std::chrono::milliseconds request_time() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
      throw HttpError("gave up: the requests took longer than " + std::to_string(options.session_limit.count()) +
                      " seconds in all");
    return std::min<std::chrono::milliseconds>(options.request_limit, left);
  }

  Clock::time_point deadline;
  HttpsOptions options;
};

}  // namespace

struct HttpsSession::Impl {
  explicit Impl(const HttpsOptions& options) : clock(options) {}
  CURL* curl = nullptr;
  SessionClock clock;
};

HttpsSession::HttpsSession(HttpsOptions options) : impl_(std::make_unique<Impl>(options)) {
  impl_->curl = CurlLibrary::get().easy_init();
  if (impl_->curl == nullptr) throw HttpError("cannot start an HTTPS session");
}

HttpsSession::~HttpsSession() { CurlLibrary::get().easy_cleanup(impl_->curl); }

HttpResponse HttpsSession::get(const std::string& url, const std::vector<HttpHeader>& headers) {
  const HttpsOptions& options = impl_->clock.options;
  if (options.stop.stop_requested()) throw HttpError("aborted: the window is closing");
  const auto time_limit = impl_->clock.request_time();
  const CurlLibrary& curl_api = CurlLibrary::get();
  CURL* curl = impl_->curl;
  curl_api.easy_reset(curl);  // keeps the open connection, clears the last request's options
  const HeaderList list = header_list(headers);
  Transfer transfer;
  configure(curl, url, list.get(), transfer, options, time_limit);
  const CURLcode rc = curl_api.easy_perform(curl);
  return finish(curl, transfer, rc);
}

// One GET of a batch: its handle, its headers and what arrived.
struct BatchTransfer {
  BatchTransfer() : curl(CurlLibrary::get().easy_init()) {
    if (curl == nullptr) throw HttpError("cannot start an HTTPS request");
  }
  BatchTransfer(const BatchTransfer&) = delete;
  BatchTransfer& operator=(const BatchTransfer&) = delete;
  ~BatchTransfer() { CurlLibrary::get().easy_cleanup(curl); }

  CURL* curl;
  HeaderList headers;
  Transfer transfer;
  bool added = false;  // to the multi handle
  bool done = false;
  CURLcode result = CURLE_OK;
};

struct HttpsBatch::Impl {
  Impl(const HttpsOptions& options) : clock(options) {}

  SessionClock clock;
  CURLM* multi = nullptr;
  std::map<Id, std::unique_ptr<BatchTransfer>> transfers;
  Id next_id = 0;
  // Wakes a wait for the network as soon as a stop is requested.
  std::optional<std::stop_callback<std::function<void()>>> wake_on_stop;

  void remove(BatchTransfer& t) {
    if (!t.added) return;
    CurlLibrary::get().multi_remove_handle(multi, t.curl);
    t.added = false;
  }

  // Moves transfers on, marks those that ended, and says how many did.
  std::size_t run_once() {
    const CurlLibrary& curl_api = CurlLibrary::get();
    int running = 0;
    const CURLMcode rc = curl_api.multi_perform(multi, &running);
    if (rc != CURLM_OK) throw HttpError(std::string("HTTPS transfers failed: ") + curl_api.multi_strerror(rc));
    std::size_t ended = 0;
    int left = 0;
    while (CURLMsg* message = curl_api.multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      for (auto& [id, t] : transfers) {
        if (t->curl != message->easy_handle) continue;
        t->done = true;
        t->result = message->data.result;
        remove(*t);  // its connection stays in the batch for the next GET
        ++ended;
        break;
      }
    }
    return ended;
  }

  void wait_for_network() {
    const CurlLibrary& curl_api = CurlLibrary::get();
    // A second at most: the time limits are checked as transfers move on.
    const CURLMcode rc = curl_api.multi_poll(multi, nullptr, 0, 1000, nullptr);
    if (rc != CURLM_OK) throw HttpError(std::string("HTTPS transfers failed: ") + curl_api.multi_strerror(rc));
  }
};

HttpsBatch::HttpsBatch(HttpsOptions options, std::size_t parallel) : impl_(std::make_unique<Impl>(options)) {
  const CurlLibrary& curl_api = CurlLibrary::get();
  impl_->multi = curl_api.multi_init();
  if (impl_->multi == nullptr) throw HttpError("cannot start HTTPS transfers");
  const long connections = static_cast<long>(std::max<std::size_t>(parallel, 1));
  curl_api.multi_setopt(impl_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, connections);
  curl_api.multi_setopt(impl_->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, connections);
  curl_api.multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, connections);
  CURLM* multi = impl_->multi;
  impl_->wake_on_stop.emplace(options.stop, std::function<void()>([multi] { CurlLibrary::get().multi_wakeup(multi); }));
}

HttpsBatch::~HttpsBatch() {
  impl_->wake_on_stop.reset();  // no wake-up of a handle on its way out
  for (auto& [id, t] : impl_->transfers) impl_->remove(*t);
  impl_->transfers.clear();
  CurlLibrary::get().multi_cleanup(impl_->multi);
}

HttpsBatch::Id HttpsBatch::start(const std::string& url, const std::vector<HttpHeader>& headers) {
  const HttpsOptions& options = impl_->clock.options;
  if (options.stop.stop_requested()) throw HttpError("aborted: the window is closing");
  const auto time_limit = impl_->clock.request_time();
  auto t = std::make_unique<BatchTransfer>();
  t->headers = header_list(headers);
  configure(t->curl, url, t->headers.get(), t->transfer, options, time_limit);
  const CURLMcode rc = CurlLibrary::get().multi_add_handle(impl_->multi, t->curl);
  if (rc != CURLM_OK) throw HttpError(std::string("cannot start an HTTPS request: ") + CurlLibrary::get().multi_strerror(rc));
  t->added = true;
  const Id id = impl_->next_id++;
  impl_->transfers.emplace(id, std::move(t));
  return id;
}

bool HttpsBatch::ended(Id id) const {
  const auto found = impl_->transfers.find(id);
  return found == impl_->transfers.end() || found->second->done;
}

void HttpsBatch::step() {
  if (impl_->clock.options.stop.stop_requested()) throw HttpError("aborted: the window is closing");
  impl_->run_once();
}

void HttpsBatch::run() {
  if (impl_->clock.options.stop.stop_requested()) throw HttpError("aborted: the window is closing");
  if (impl_->run_once() > 0) return;
  impl_->wait_for_network();
  impl_->run_once();
}

HttpResponse HttpsBatch::take(Id id) {
  const auto found = impl_->transfers.find(id);
  if (found == impl_->transfers.end()) throw HttpError("no such HTTPS request");
  while (!found->second->done) run();
  const std::unique_ptr<BatchTransfer> taken = std::move(found->second);
  impl_->transfers.erase(found);
  return finish(taken->curl, taken->transfer, taken->result);
}

}  // namespace tavelio
