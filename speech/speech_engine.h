// The two speech engines behind one small interface, and the choice
// between them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "speech/speech_part_fetcher.h"
#include "speech/speech_text_limit.h"

namespace tavelio {

class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;
  // Writes the MP3 speech to `path`; throws on any failure. `path` is only
  // ever replaced whole, by rename. When the Naver service fails, `path` is
  // deleted; other failures, and a save ended by the stop token, leave the
  // earlier file.
  virtual void save(const std::filesystem::path& path) const = 0;
};

// Both made for `text` in Korean with every other setting at its default.
// Making one may fail: a text with nothing to speak, or SpeechTextTooLong
// for a text over kMostSpeechTextBytes (checked before anything else).
// `fetch` names the speech part cache and the progress listener of their
// saves; the default fetches every part, as the services' own clients do.
std::unique_ptr<SpeechEngine> make_naver_engine(const std::string& text, SpeechFetchOptions fetch = {});
std::unique_ptr<SpeechEngine> make_google_engine(const std::string& text, SpeechFetchOptions fetch = {});

enum class Voice { google, naver };
// The engine of `voice`, made as above.
std::unique_ptr<SpeechEngine> make_speech_engine(Voice voice, const std::string& text, SpeechFetchOptions fetch = {});

}  // namespace tavelio
