// The longest text the speech takes. Cutting a text into parts and naming
// each part's request holds many times the text at once (80 MiB of Hangul,
// what 16 MiB of 志 becomes, took over a gigabyte before the first
// request), so a longer text is refused before any of that. 1 MiB of Hangul
// is some 350,000 syllables, many hours of speech.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace tavelio {

inline constexpr std::size_t kMostSpeechTextBytes = 1u << 20;  // of UTF-8

class SpeechTextTooLong : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws SpeechTextTooLong, naming both sizes, when `text` is longer than
// kMostSpeechTextBytes. Any thread.
void check_speech_text(std::string_view text);

}  // namespace tavelio
