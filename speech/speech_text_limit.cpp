/*
 * Measures a text by its UTF-8 bytes, not its characters, and throws past the limit.
 */
#include "speech/speech_text_limit.h"

#include <string>

namespace tavelio {

void check_speech_text(std::string_view text) {
  if (text.size() <= kMostSpeechTextBytes) return;
  // The shift drops any fraction of a MiB: 1048576 prints as 1, but so would 1.5 MiB.
  throw SpeechTextTooLong("text for speech too long: " + std::to_string(text.size()) + " bytes, at most " +
                          std::to_string(kMostSpeechTextBytes >> 20) + " MiB (" + std::to_string(kMostSpeechTextBytes) +
                          " bytes)");
}

}  // namespace tavelio
