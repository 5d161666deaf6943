// Where the text parts of one speech save come from: the speech part cache
// when it holds the answer, the service otherwise, with up to `parallel`
// requests in flight over reused connections (a save whose parts are all
// cached opens none). Answers are handed out in part order, each exactly
// as a fetch of that part alone would give it, so the sound written is
// byte for byte that of fetching one part at a time. A part that failed is
// reported when its turn comes; requests after it are dropped with the
// fetcher. An answer is at most kHttpsMaxBodyBytes (a larger one is that
// part's failure, HttpBodyTooLarge), and the answers held at once, in
// flight, ahead of their turn and given out, at most 64 MiB together.
//
// The engine decides what a good answer is: it takes every answer from
// next(), and tells written() when it wrote one whole. Only then, and only
// when the answer is 2xx MP3 audio, is it stored; so the cache never holds
// what an engine refused, nor a page that came with status 200.
//
// One fetcher serves one save, on one thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/https_client.h"
#include "quorvane/answer_source.h"
#include "speech/speech_part_cache.h"
#include "speech/speech_progress.h"

namespace tavelio {

// Requests in flight at once: TAVELIO_SPEECH_PARALLEL when it is a number
// from 1 to 8, otherwise 4.
std::size_t speech_parallel_setting();

// What an engine is given for its saves. The defaults fetch every part and
// report nothing.
struct SpeechFetchOptions {
  std::optional<SpeechPartCache> cache;
  SpeechProgress* progress = nullptr;  // not owned; outlives the saves
  std::stop_token stop{};              // ends the save's requests at once (the window closing)
  std::size_t parallel = speech_parallel_setting();
  // The end of all the save's requests together; unset, five minutes from
  // the first. The speech stage sets it from its own start.
  std::optional<std::chrono::steady_clock::time_point> deadline{};
  // Whether a save that added to the cache trims it at its end; a caller
  // with something more urgent to do first (starting the player) trims
  // the cache itself afterwards.
  bool trim_after_save = true;
};

class SpeechPartFetcher : public quorvane::AnswerSource {
 public:
  // `service` names the engine in the cache's keys ("naver", "google"), so
  // that one engine never gets the other's answer.
  SpeechPartFetcher(SpeechFetchOptions options, std::string service, std::vector<quorvane::Request> requests);
  SpeechPartFetcher(const SpeechPartFetcher&) = delete;
  SpeechPartFetcher& operator=(const SpeechPartFetcher&) = delete;
  // Ends the requests still in flight, reports the end of the save, and
  // trims the cache when this save added to it (unless told not to).
  ~SpeechPartFetcher() override;

  // The answer to the next part: from the cache (replayed, status 200 "OK")
  // or fetched. Tells the progress listener first that the parts before it
  // are written. Throws HttpError as HttpsSession::get does.
  const quorvane::Answer& next() override;
  // Stores the answer given last, when it was fetched, 2xx and MP3 audio.
  void written() override;

 private:
  std::string key(std::size_t index) const;
  HttpsBatch& batch();
  void start(std::size_t index);
  std::size_t running() const;
  void fill();

  SpeechFetchOptions options_;
  std::string service_;
  std::vector<quorvane::Request> requests_;
  std::size_t next_ = 0;     // the part next() gives next
  std::size_t planned_ = 0;  // parts before this one are in flight, cached or given
  std::map<std::size_t, HttpsBatch::Id> in_flight_;
  quorvane::Answer answer_;
  std::unique_ptr<HttpsBatch> batch_;
  std::unordered_set<std::string> cached_;  // the cache's entries when the save began
  bool stored_ = false;
};

// A source of answers for the Naver client, one fetcher per save.
quorvane::AnswerSourceFactory speech_answer_source(SpeechFetchOptions options, std::string service);

// The cache in `dir` with the default cap, or nothing when
// TAVELIO_SPEECH_CACHE is "off".
std::optional<SpeechPartCache> speech_cache_at(const std::filesystem::path& dir);

}  // namespace tavelio
