#include "platform/speech_part_fetcher.h"

#include "platform/google_tts.h"

namespace tavelio {

SpeechPartFetcher::SpeechPartFetcher(SpeechFetchOptions options) : options_(std::move(options)) {}

SpeechPartFetcher::~SpeechPartFetcher() {
  try {
    if (options_.progress != nullptr) options_.progress->end();
    // Once per save rather than per part: trimming lists the directory.
    if (stored_ && options_.cache) options_.cache->trim();
  } catch (...) {
    // Out of memory while listing: the cap waits for the next save.
  }
}

SpeechPartFetcher::Answer SpeechPartFetcher::get(std::size_t index, std::size_t count, std::string key,
                                                 const std::string& url, const std::vector<HttpHeader>& headers) {
  if (options_.progress != nullptr) options_.progress->part(index + 1, count);
  Answer answer{std::move(key), {}, false};
  if (options_.cache) {
    if (auto body = options_.cache->find(answer.key)) {
      answer.response = {200, "OK", std::move(*body)};
      answer.cached = true;
      return answer;
    }
  }
  if (!session_) {
    HttpsOptions https;
    https.stop = options_.stop;
    session_ = std::make_unique<HttpsSession>(https);
  }  // the connection's time starts at the first miss
  answer.response = session_->get(url, headers);
  return answer;
}

void SpeechPartFetcher::keep(const Answer& answer) {
  if (answer.cached || !options_.cache) return;
  if (answer.response.status < 200 || answer.response.status > 299) return;
  // Only sound: a page that came with status 200 (a captive portal, a login
  // page) is written by an engine that writes whatever comes, but never
  // made permanent.
  if (!looks_like_mp3(answer.response.body)) return;
  options_.cache->store(answer.key, answer.response.body);
  stored_ = true;
}

std::optional<SpeechPartCache> speech_cache_at(const std::filesystem::path& dir) {
  if (!SpeechPartCache::enabled()) return std::nullopt;
  return SpeechPartCache(dir);
}

}  // namespace tavelio
