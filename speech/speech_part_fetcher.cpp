#include "speech/speech_part_fetcher.h"

#include "speech/mp3_body.h"

namespace tavelio {

SpeechPartFetcher::SpeechPartFetcher(SpeechFetchOptions options, std::string service,
                                     std::vector<quorvane::Request> requests)
    : options_(std::move(options)), service_(std::move(service)), requests_(std::move(requests)) {}

SpeechPartFetcher::~SpeechPartFetcher() {
  try {
    if (options_.progress != nullptr) options_.progress->end();
    // Once per save rather than per part: trimming lists the directory.
    if (stored_ && options_.cache) options_.cache->trim();
  } catch (...) {
    // Out of memory while listing: the cap waits for the next save.
  }
}

std::string SpeechPartFetcher::key(std::size_t index) const { return service_ + " " + requests_.at(index).url; }

const quorvane::Answer& SpeechPartFetcher::next() {
  const std::size_t index = next_++;
  if (options_.progress != nullptr) options_.progress->part(index + 1, requests_.size());
  answer_ = {};
  if (options_.cache) {
    if (auto body = options_.cache->find(key(index))) {
      answer_.response = {200, "OK", std::move(*body)};
      answer_.replayed = true;
      return answer_;
    }
  }
  if (!session_) {
    HttpsOptions https;
    https.stop = options_.stop;
    session_ = std::make_unique<HttpsSession>(https);
  }  // the connection's time starts at the first miss
  const quorvane::Request& request = requests_.at(index);
  answer_.response = session_->get(request.url, request.headers);
  return answer_;
}

void SpeechPartFetcher::written() {
  if (next_ == 0 || answer_.replayed || !options_.cache) return;
  const HttpResponse& r = answer_.response;
  // Only sound: a page that came with status 200 (a captive portal, a login
  // page) is written by an engine that writes whatever comes, but never
  // made permanent.
  if (r.status < 200 || r.status > 299 || !looks_like_mp3(r.body)) return;
  options_.cache->store(key(next_ - 1), r.body);
  stored_ = true;
}

quorvane::AnswerSourceFactory speech_answer_source(SpeechFetchOptions options, std::string service) {
  return [options = std::move(options), service = std::move(service)](std::vector<quorvane::Request> requests) {
    return std::make_unique<SpeechPartFetcher>(options, service, std::move(requests));
  };
}

std::optional<SpeechPartCache> speech_cache_at(const std::filesystem::path& dir) {
  if (!SpeechPartCache::enabled()) return std::nullopt;
  return SpeechPartCache(dir);
}

}  // namespace tavelio
