#include "speech/speech_part_fetcher.h"

#include <algorithm>
#include <cstdlib>

#include "platform/environment.h"
#include "speech/mp3_body.h"

namespace tavelio {
namespace {

// What the answers a save holds at once may take together, each up to the
// largest answer: the requests in flight, the answers that ended ahead of
// their turn, and the answer given out last (a cached one is given while
// requests further on go ahead).
constexpr std::size_t kHeldAnswerBytes = 64u << 20;

// How many requests may be in flight or held: a few rounds of `parallel`,
// within kHeldAnswerBytes with the answer given out last, but never fewer
// than `parallel`.
std::size_t most_held(std::size_t parallel) {
  const std::size_t within_bytes = kHeldAnswerBytes / kHttpsMaxBodyBytes - 1;
  return std::max(parallel, std::min(4 * parallel, within_bytes));
}

}  // namespace

std::size_t speech_parallel_setting() {
  constexpr std::size_t kDefault = 4, kMost = 8;
  const auto setting = environment_variable("TAVELIO_SPEECH_PARALLEL");
  if (!setting || setting->empty() || setting->size() > 1) return kDefault;
  const char digit = setting->front();
  if (digit < '1' || digit > '0' + static_cast<int>(kMost)) return kDefault;
  return static_cast<std::size_t>(digit - '0');
}

SpeechPartFetcher::SpeechPartFetcher(SpeechFetchOptions options, std::string service,
                                     std::vector<quorvane::Request> requests)
    : options_(std::move(options)), service_(std::move(service)), requests_(std::move(requests)) {
  options_.parallel = std::clamp<std::size_t>(options_.parallel, 1, 8);
  // The stage's time starts now at the latest, and a split of a long text
  // before this already counted.
  if (!options_.deadline) options_.deadline = std::chrono::steady_clock::now() + HttpsOptions{}.session_limit;
  if (options_.cache) cached_ = options_.cache->entry_names();
}

SpeechPartFetcher::~SpeechPartFetcher() {
  try {
    batch_.reset();  // whatever is still in flight ends here, unread
    if (options_.progress != nullptr) options_.progress->end();
    // Once per save rather than per part: trimming lists the directory.
    if (stored_ && options_.cache && options_.trim_after_save) options_.cache->trim();
  } catch (...) {
    // Out of memory while listing: the cap waits for the next save.
  }
}

std::string SpeechPartFetcher::key(std::size_t index) const { return service_ + " " + requests_.at(index).url; }

HttpsBatch& SpeechPartFetcher::batch() {
  if (!batch_) {
    HttpsOptions https;
    https.stop = options_.stop;
    https.deadline = options_.deadline;
    https.max_body_bytes = kHttpsMaxBodyBytes;  // most_held() counts on it
    batch_ = std::make_unique<HttpsBatch>(https, options_.parallel);
  }  // connections open at the first miss
  return *batch_;
}

void SpeechPartFetcher::start(std::size_t index) {
  const quorvane::Request& request = requests_.at(index);
  in_flight_.emplace(index, batch().start(request.url, request.headers));
}

std::size_t SpeechPartFetcher::running() const {
  return static_cast<std::size_t>(std::count_if(in_flight_.begin(), in_flight_.end(),
                                                [&](const auto& entry) { return !batch_->ended(entry.second); }));
}

// Keeps `parallel` requests running: the next parts that the cache lacks,
// in order, however far ahead of the part being written (one changed
// sentence late in a long text is asked for while the cached parts before
// it are written), with at most most_held() answers asked for (answers that
// ended wait for their turn in memory). A request that ends frees its
// place at once, also while the engine writes. Cached parts on the way are
// only looked up in the listing here, and read at their turn.
void SpeechPartFetcher::fill() {
  const std::size_t held = most_held(options_.parallel);
  while (planned_ < requests_.size() && in_flight_.size() < held && (!batch_ || running() < options_.parallel)) {
    const std::size_t index = planned_++;
    if (cached_.contains(SpeechPartCache::entry_name(key(index)))) continue;
    start(index);
  }
}

const quorvane::Answer& SpeechPartFetcher::next() {
  const std::size_t index = next_++;
  if (options_.progress != nullptr) options_.progress->part(index + 1, requests_.size());
  answer_ = {};
  planned_ = std::max(planned_, index);
  if (!in_flight_.contains(index)) {
    if (options_.cache) {
      if (auto body = options_.cache->find(key(index))) {
        answer_.response = {200, "OK", std::move(*body)};
        answer_.replayed = true;
        if (planned_ == index) ++planned_;
        fill();
        // Requests further on go ahead while cached parts are written.
        if (batch_ && !in_flight_.empty()) batch_->step();
        return answer_;
      }
    }
    // Not cached after all (damaged, or dropped since it was looked at).
    if (planned_ == index) ++planned_;
    start(index);
  }
  fill();
  const auto found = in_flight_.find(index);
  while (!batch().ended(found->second)) {
    batch().run();
    fill();  // places freed by later parts go to parts further on
  }
  const HttpsBatch::Id id = found->second;
  in_flight_.erase(found);
  answer_.response = batch().take(id);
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
