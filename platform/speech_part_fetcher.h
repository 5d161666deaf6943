// Where the text parts of one speech save come from: the speech part cache
// when it holds the answer, the service otherwise, over one connection that
// opens at the first part the cache lacks (a save whose parts are all
// cached opens none).
//
// The engine decides what a good answer is: it takes every answer from
// get(), and hands the ones it accepted to keep(), which stores them. So
// the cache only ever holds answers that the engine would have written.
//
// One fetcher serves one save, on one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/https_client.h"
#include "platform/speech_part_cache.h"

namespace tavelio {

// Told where a save stands, on the saving thread.
class SpeechProgress {
 public:
  virtual ~SpeechProgress() = default;
  // Part `number` (counted from 1) of `count` comes next.
  virtual void part(std::size_t number, std::size_t count) = 0;
  // The save is over, whether it succeeded or not.
  virtual void end() = 0;
};

// What an engine is given for its saves. The defaults fetch every part and
// report nothing, as an engine without them does.
struct SpeechFetchOptions {
  std::optional<SpeechPartCache> cache;
  SpeechProgress* progress = nullptr;  // not owned; outlives the saves
  std::stop_token stop{};              // ends the save's requests (the window closing)
};

class SpeechPartFetcher {
 public:
  explicit SpeechPartFetcher(SpeechFetchOptions options);
  SpeechPartFetcher(const SpeechPartFetcher&) = delete;
  SpeechPartFetcher& operator=(const SpeechPartFetcher&) = delete;
  // Reports the end of the save, and trims the cache when this save added
  // to it.
  ~SpeechPartFetcher();

  struct Answer {
    std::string key;
    HttpResponse response;
    bool cached = false;  // from the cache: status 200 "OK" and the stored body
  };

  // The answer for part `index` (from 0) of `count`, cached under `key`, or
  // else fetched from `url` with `headers`. Throws HttpError as
  // HttpsSession::get does.
  Answer get(std::size_t index, std::size_t count, std::string key, const std::string& url,
             const std::vector<HttpHeader>& headers);

  // Stores an answer that the engine accepted (whole, status 2xx, and
  // whatever the engine checks beyond). Cached answers are left as they are.
  void keep(const Answer& answer);

 private:
  SpeechFetchOptions options_;
  std::unique_ptr<HttpsSession> session_;
  bool stored_ = false;
};

// The cache in `dir` with the default cap, or nothing when
// TAVELIO_SPEECH_CACHE is "off".
std::optional<SpeechPartCache> speech_cache_at(const std::filesystem::path& dir);

}  // namespace tavelio
