// The speech engines behind one small interface, and the choice between
// them: the two online voices, and the voice on the device.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "convert/shared_state.h"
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
// The voice on the device (device_voice.h), which needs no connection:
// made as above. Its parts are sentences (device_speech_text.h), each an MP3
// segment of its own, kept in `fetch`'s cache as an online voice's answers
// are; it hears the cache, the progress listener, the stop token and
// trim_after_save of `fetch`. Its save fails (DeviceVoiceError) when the
// voice's library or data are missing, leaving the earlier file, as on every
// other failure and stop.
std::unique_ptr<SpeechEngine> make_device_engine(const std::string& text, SpeechFetchOptions fetch = {});

// The engine of `voice` (convert/shared_state.h), made as above: the one
// place where a voice becomes an engine.
std::unique_ptr<SpeechEngine> make_speech_engine(Voice voice, const std::string& text, SpeechFetchOptions fetch = {});

}  // namespace tavelio
