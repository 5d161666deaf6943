// Google Translate's speech service: a text read aloud into an MP3 file.
//
// One HTTPS GET per text part, bodies concatenated in order. Each part goes
// to a file beside the target as it arrives, which replaces the target only
// when every part arrived, so a failure leaves an earlier file in place. A
// part counts as arrived only with status 2xx and a body that starts like
// MP3, of at most kHttpsMaxBodyBytes. The address is
// https://translate.google.com/translate_tts, or TAVELIO_GOOGLE_TTS_URL.
// With a speech part cache, parts found there are not requested, and only
// parts that counted as arrived are stored.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "speech/speech_part_fetcher.h"

namespace tavelio {

class GoogleTtsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Cuts a text into the parts sent one per GET.
using TextChunker = std::function<std::vector<std::string>(const std::string&)>;

class GoogleTts {
 public:
  // Throws GoogleTtsError when the text has nothing to speak.
  GoogleTts(std::string text, std::string lang, TextChunker chunker, SpeechFetchOptions fetch = {});

  // Fetches the speech and replaces `path` with it. Throws GoogleTtsError
  // (or HttpError, FileError) and leaves `path` as it was on failure.
  void save(const std::filesystem::path& path) const;

  const std::vector<std::string>& parts() const { return parts_; }

 private:
  std::string lang_;
  std::vector<std::string> parts_;
  SpeechFetchOptions fetch_;
};

// The GET address of one text part.
std::string google_tts_url(const std::string& part, const std::string& lang);

}  // namespace tavelio
