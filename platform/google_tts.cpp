#include "platform/google_tts.h"

#include <cstdlib>

#include "platform/https_client.h"
#include "platform/text_file.h"
#include "platform/url_encoding.h"

namespace tavelio {
namespace {

std::string endpoint() {
  if (const char* url = std::getenv("TAVELIO_GOOGLE_TTS_URL"); url != nullptr && *url != '\0') return url;
  return "https://translate.google.com/translate_tts";
}

const std::vector<HttpHeader> kHeaders = {
    {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36"},
};

std::string part_of(std::size_t i, std::size_t count) {
  return "part " + std::to_string(i + 1) + " of " + std::to_string(count);
}

}  // namespace

bool looks_like_mp3(std::string_view body) {
  if (body.starts_with("ID3")) return true;
  // An MPEG audio frame starts with eleven set bits.
  return body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0xFF &&
         (static_cast<unsigned char>(body[1]) & 0xE0) == 0xE0;
}

std::string google_tts_url(const std::string& part, const std::string& lang) {
  return endpoint() + "?ie=UTF-8&client=tw-ob&tl=" + percent_encode(lang) + "&q=" + percent_encode(part);
}

GoogleTts::GoogleTts(std::string text, std::string lang, TextChunker chunker, SpeechFetchOptions fetch)
    : lang_(std::move(lang)), fetch_(std::move(fetch)) {
  parts_ = chunker(text);
  if (parts_.empty()) throw GoogleTtsError("nothing to speak in the text");
}

void GoogleTts::save(const std::filesystem::path& path) const {
  SpeechPartFetcher fetcher(fetch_);  // one connection for all parts not cached
  std::string mp3;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const std::string url = google_tts_url(parts_[i], lang_);
    const auto answer = fetcher.get(i, parts_.size(), "google " + url, url, kHeaders);
    const HttpResponse& r = answer.response;
    if (r.status < 200 || r.status > 299)
      throw GoogleTtsError("speech service answered " + std::to_string(r.status) + " (" + r.reason + ") for " +
                           part_of(i, parts_.size()));
    // A captive portal or an error page can come with status 200.
    if (r.body.empty()) throw GoogleTtsError("speech service sent an empty answer for " + part_of(i, parts_.size()));
    if (!looks_like_mp3(r.body))
      throw GoogleTtsError("speech service sent something other than MP3 audio for " + part_of(i, parts_.size()));
    fetcher.keep(answer);
    mp3 += r.body;
  }
  write_file_atomic(path, mp3);
}

}  // namespace tavelio
