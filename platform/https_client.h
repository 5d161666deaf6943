// HTTPS GET over libcurl: TLS verified, the system's proxy settings
// honoured, connections kept alive across the GETs of a session and, for
// the next sessions, for the whole process (while the peer keeps them open
// and for two idle minutes at most).
//
// Verification uses the system's trusted certificates, or the CA bundle
// named by the environment variable CURL_CA_BUNDLE. A dead, silent or
// trickling peer cannot hang a caller: connecting, the transfer rate, each
// request and the whole session have time limits.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavelio {

// The GET did not produce a response: no connection, name lookup, TLS
// verification, interrupted or stalled transfer, malformed address, abort.
class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No connection to the server at all: its name could not be looked up (nor
// the proxy's), or nothing answered at its address. What a machine without
// a network gives.
class HttpUnreachable : public HttpError {
 public:
  using HttpError::HttpError;
};

// The response's body was larger than the options allow; the transfer was
// ended there, and the part that arrived dropped.
class HttpBodyTooLarge : public HttpError {
 public:
  using HttpError::HttpError;
};

// The largest body a GET takes unless told otherwise. A speech answer is
// 10-30 KB a part, and a body is held in memory whole (several side by
// side when GETs run ahead of their turn), so a wrong or hostile answer
// must not grow without end.
inline constexpr std::size_t kHttpsMaxBodyBytes = 4u << 20;

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpResponse {
  long status = 0;
  std::string reason;  // the status line's reason phrase
  std::string body;
};

struct HttpsOptions {
  std::chrono::seconds connect_timeout{30};
  // A transfer slower than min_bytes_per_second on average over rate_window
  // fails; so does one that receives nothing for that long.
  std::chrono::seconds rate_window{30};
  long min_bytes_per_second = 1024;
  std::chrono::seconds request_limit{60};   // one GET, connecting included
  std::chrono::seconds session_limit{300};  // all GETs of the session together
  // When set, the end of the session in place of session_limit from its
  // start (a caller whose own time began earlier).
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::size_t max_body_bytes = kHttpsMaxBodyBytes;  // a larger body fails the GET
  // A stop request fails the transfer in progress within a moment, and every
  // later one at once (the window closing while a job waits on the network).
  std::stop_token stop;
};

// One session per thread at a time; sessions on different threads are
// independent.
class HttpsSession {
 public:
  explicit HttpsSession(HttpsOptions options = {});
  HttpsSession(const HttpsSession&) = delete;
  HttpsSession& operator=(const HttpsSession&) = delete;
  ~HttpsSession();

  // Sends one GET with `headers` (in order) and returns the response,
  // whatever its status. Throws HttpError when there is none, including when
  // a time limit of the options ran out, and HttpBodyTooLarge when the body
  // was over max_body_bytes.
  HttpResponse get(const std::string& url, const std::vector<HttpHeader>& headers);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Up to `parallel` GETs in flight at once, over connections kept and
// reused between them, never more than `parallel` connections to one host
// (libcurl's multi interface). Each GET has the options' limits, and all
// of them together the session's; a stop request ends every GET at once.
//
// One batch per thread at a time; every call on the thread that made it.
class HttpsBatch {
 public:
  HttpsBatch(HttpsOptions options, std::size_t parallel);
  HttpsBatch(const HttpsBatch&) = delete;
  HttpsBatch& operator=(const HttpsBatch&) = delete;
  // Ends the GETs still running and drops their answers.
  ~HttpsBatch();

  using Id = std::size_t;
  // Starts a GET with `headers` (in order). Throws HttpError when none can
  // start: stopped, or no session time left.
  Id start(const std::string& url, const std::vector<HttpHeader>& headers);
  // Whether GET `id` has ended (with a response or without).
  bool ended(Id id) const;
  // Moves every GET in flight on; when none ends at once, waits for the
  // network until one does, or a second at most. Throws HttpError when
  // stopped.
  void run();
  // Moves every GET in flight on as far as it goes without waiting, for a
  // caller with other work meanwhile. Throws HttpError when stopped.
  void step();
  // Runs every GET in flight until GET `id` has ended, and returns its
  // response whatever its status. Throws HttpError when there is none, as
  // HttpsSession::get does. Each GET is taken once.
  HttpResponse take(Id id);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavelio
