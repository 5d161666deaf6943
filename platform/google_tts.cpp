#include "platform/google_tts.h"

#include <cstdlib>
#include <optional>

#include "platform/https_client.h"
#include "platform/sound_part_file.h"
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

namespace {

// An MPEG audio frame starts with eleven set bits.
bool frame_sync_at(std::string_view body, std::size_t at) {
  return body.size() >= at + 2 && static_cast<unsigned char>(body[at]) == 0xFF &&
         (static_cast<unsigned char>(body[at + 1]) & 0xE0) == 0xE0;
}

// Where what follows an ID3v2 tag at the start of `body` begins, or
// nothing when no whole tag is there. The tag: "ID3", two version bytes, a
// flags byte, and its size in four bytes of seven bits each; a footer of
// ten more bytes when the flags say so.
std::optional<std::size_t> after_id3_tag(std::string_view body) {
  constexpr std::size_t kHeader = 10;
  if (body.size() < kHeader || !body.starts_with("ID3")) return std::nullopt;
  std::size_t size = 0;
  for (std::size_t i = 6; i < kHeader; ++i) {
    const auto byte = static_cast<unsigned char>(body[i]);
    if (byte & 0x80) return std::nullopt;
    size = size << 7 | byte;
  }
  const bool footer = static_cast<unsigned char>(body[5]) & 0x10;
  return kHeader + size + (footer ? kHeader : 0);
}

}  // namespace

bool looks_like_mp3(std::string_view body) {
  // An error page behind "ID3" is no sound: the tag must be followed by a frame.
  if (body.starts_with("ID3")) {
    const auto after = after_id3_tag(body);
    return after && frame_sync_at(body, *after);
  }
  return frame_sync_at(body, 0);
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
  SoundPartFile out(path);            // each part goes to disk as it arrives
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
    out.append(r.body);
    fetcher.keep(answer);
  }
  out.commit();
}

}  // namespace tavelio
