// The on-device engine of a build without espeak-ng or LAME (the Windows
// build, until its dependency prefix has them): every save fails, saying
// so, and the earlier sound stays.
#include "speech/device_speech_text.h"
#include "speech/device_voice.h"
#include "speech/speech_engine.h"

namespace tavelio {
namespace {

class MissingDeviceEngine : public SpeechEngine {
 public:
  void save(const std::filesystem::path&) const override {
    throw DeviceVoiceError("device voice: this build of Tavelio has none (built without espeak-ng and LAME)");
  }
};

}  // namespace

std::unique_ptr<SpeechEngine> make_device_engine(const std::string& text, SpeechFetchOptions) {
  check_speech_text(text);
  if (device_speech_parts(text).empty()) throw DeviceVoiceError("device voice: nothing to speak in the text");
  return std::make_unique<MissingDeviceEngine>();
}

}  // namespace tavelio
