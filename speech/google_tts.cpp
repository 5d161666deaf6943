/*
 * Turns a text into one GET per part and joins the checked answers into a single sound file. The
 * constructor does the cutting, so a GoogleTts that exists has at least one part. save() builds
 * the requests anew on each call, then takes one answer per part in a loop where the index ties
 * each answer to its part.
 */
#include "speech/google_tts.h"

#include <cstdlib>

#include "platform/https_client.h"
#include "platform/url_encoding.h"
#include "speech/mp3_body.h"
#include "speech/sound_part_file.h"

namespace tavelio {
namespace {

// Read anew for each address; a variable set to nothing counts as unset.
std::string endpoint() {
  if (const char* url = std::getenv("TAVELIO_GOOGLE_TTS_URL"); url != nullptr && *url != '\0') return url;
  return "https://translate.google.com/translate_tts";
}

const std::vector<HttpHeader> kHeaders = {
    {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36"},
};

// `i` counts from 0 and the message from 1: 0 of 3 gives "part 1 of 3".
std::string part_of(std::size_t i, std::size_t count) {
  return "part " + std::to_string(i + 1) + " of " + std::to_string(count);
}

// The answer to part `i`; one too large to take is that part's failure.
const quorvane::Answer& answer_to(SpeechPartFetcher& fetcher, std::size_t i, std::size_t count) {
  try {
    return fetcher.next();
  } catch (const HttpBodyTooLarge& e) {
    throw GoogleTtsError("speech service sent too large an answer for " + part_of(i, count) + ": " + e.what());
  }
}

}  // namespace

std::string google_tts_url(const std::string& part, const std::string& lang) {
  // Encoding keeps a "&" in the text from ending the q parameter: "A&B" goes out as "A%26B". The
  // endpoint must carry no query of its own, since "?" is added here.
  return endpoint() + "?ie=UTF-8&client=tw-ob&tl=" + percent_encode(lang) + "&q=" + percent_encode(part);
}

GoogleTts::GoogleTts(std::string text, std::string lang, TextChunker chunker, SpeechFetchOptions fetch)
    : lang_(std::move(lang)), fetch_(std::move(fetch)) {
  parts_ = chunker(text);
  if (parts_.empty()) throw GoogleTtsError("nothing to speak in the text");
}

void GoogleTts::save(const std::filesystem::path& path) const {
  std::vector<quorvane::Request> requests;
  for (const std::string& part : parts_) requests.push_back({google_tts_url(part, lang_), kHeaders});
  SpeechPartFetcher fetcher(fetch_, "google", std::move(requests));
  SoundPartFile out(path);  // each part goes to disk as it arrives
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const HttpResponse& r = answer_to(fetcher, i, parts_.size()).response;
    // Checked before the body, so that an error page is reported by its status and not as
    // something other than MP3.
    if (r.status < 200 || r.status > 299)
      throw GoogleTtsError("speech service answered " + std::to_string(r.status) + " (" + r.reason + ") for " +
                           part_of(i, parts_.size()));
    // A captive portal or an error page can come with status 200.
    if (r.body.empty()) throw GoogleTtsError("speech service sent an empty answer for " + part_of(i, parts_.size()));
    if (!looks_like_mp3(r.body))
      throw GoogleTtsError("speech service sent something other than MP3 audio for " + part_of(i, parts_.size()));
    out.append(r.body);
    // Reached only once the part has passed every check and been appended; a throw above skips
    // both this and the commit.
    fetcher.written();
  }
  out.commit();
}

}  // namespace tavelio
