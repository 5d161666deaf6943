// The on-device engine: espeak-ng's Korean voice (device_voice.h), one MP3
// segment per sentence, written as the online engines write their parts.
//
// Each sentence is spoken from the library's first state and encoded alone,
// so its segment depends on its text alone: the same sentence gives the
// same bytes wherever it stands, and the speech part cache can hold it as
// it holds an online voice's answer. Editing one sentence of a long text
// and converting again then speaks that sentence only (300 sentences take
// over two seconds to speak, one of them a few milliseconds). Each segment
// starts with LAME's start-up delay, some 50 ms of quiet that falls within
// the pause after the sentence before.
#include <optional>
#include <string>

#include "speech/device_speech_text.h"
#include "speech/device_voice.h"
#include "speech/mp3_encoder.h"
#include "speech/sound_part_file.h"
#include "speech/speech_engine.h"

namespace tavelio {
namespace {

// MP3 bytes gathered before they go to the part file.
constexpr std::size_t kWriteBytes = 64u << 10;

// Tells the progress listener that the save is over, however it ends.
class ProgressEnd {
 public:
  explicit ProgressEnd(SpeechProgress* progress) : progress_(progress) {}
  ProgressEnd(const ProgressEnd&) = delete;
  ProgressEnd& operator=(const ProgressEnd&) = delete;
  ~ProgressEnd() {
    if (progress_ != nullptr) progress_->end();
  }

 private:
  SpeechProgress* progress_;
};

// Everything that decides a segment's bytes: the engine, the versions of
// espeak-ng (as built against: asking the library itself would load it for
// a save whose sentences are all cached) and of LAME, the encoding, the
// sentence.
std::string cache_key(const std::string& part) {
  return std::string("device espeak-ng ") + TAVELIO_ESPEAK_NG_VERSION + " ko, " + Mp3Encoder::version() + " " +
         std::to_string(Mp3Encoder::kBitRate) + " kbit/s\n" + part;
}

class DeviceEngine : public SpeechEngine {
 public:
  DeviceEngine(std::vector<std::string> parts, SpeechFetchOptions fetch) : parts_(std::move(parts)), fetch_(std::move(fetch)) {}

  void save(const std::filesystem::path& path) const override {
    const ProgressEnd end(fetch_.progress);
    SoundPartFile out(path);
    std::string mp3;
    bool stored = false;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (fetch_.progress != nullptr) fetch_.progress->part(i + 1, parts_.size());
      if (fetch_.stop.stop_requested()) throw DeviceVoiceError("device voice: stopped", true);
      mp3 += segment(parts_[i], stored);
      if (mp3.size() < kWriteBytes) continue;
      out.append(mp3);
      mp3.clear();
    }
    out.append(mp3);
    out.commit();
    if (stored && fetch_.trim_after_save) fetch_.cache->trim();
  }

 private:
  // The segment of `part`, from the cache or spoken (and then stored).
  std::string segment(const std::string& part, bool& stored) const {
    if (!fetch_.cache) return device_mp3_segment(part, fetch_.stop);
    const std::string key = cache_key(part);
    if (std::optional<std::string> kept = fetch_.cache->find(key)) return std::move(*kept);
    std::string spoken = device_mp3_segment(part, fetch_.stop);
    fetch_.cache->store(key, spoken);
    stored = true;
    return spoken;
  }

  std::vector<std::string> parts_;
  SpeechFetchOptions fetch_;
};

}  // namespace

std::unique_ptr<SpeechEngine> make_device_engine(const std::string& text, SpeechFetchOptions fetch) {
  check_speech_text(text);
  std::vector<std::string> parts = device_speech_parts(text);
  if (parts.empty()) throw DeviceVoiceError("device voice: nothing to speak in the text");
  return std::make_unique<DeviceEngine>(std::move(parts), std::move(fetch));
}

}  // namespace tavelio
