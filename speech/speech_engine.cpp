#include "speech/speech_engine.h"

#include <system_error>

#include "platform/path_text.h"
#include "quorvane/tts.h"
#include "speech/google_tts.h"
#include "speech/sound_part_file.h"

namespace tavelio {
namespace {
namespace fs = std::filesystem;

// The client writes its file part by part; it writes a file of its own
// here, which replaces the target only when whole.
void save_whole(const quorvane::Quorvane& client, const fs::path& target, const std::stop_token& stop) {
  SoundPartFile part(target);
  try {
    client.save(utf8_from_path(part.path()));
  } catch (const quorvane::QuorvaneError&) {
    // The service failed. The client removes its file then, so the sound
    // is gone afterwards, as when the client writes the target itself.
    // (Not removable: the service's error still names the failure.) A save
    // stopped by the window closing is no failure of the service: the
    // earlier sound stays.
    if (!stop.stop_requested()) part.discard_target();
    throw;
  } catch (const quorvane::PreconditionError&) {
    // Nothing to send (a text of spaces alone) leaves the client's file
    // empty and whole: it becomes the sound, as the client leaves it.
    part.commit();
    throw;
  }
  // Any other failure (a full disk) ends above with the earlier sound kept.
  part.commit();
}

class NaverEngine : public SpeechEngine {
 public:
  NaverEngine(const std::string& text, SpeechFetchOptions fetch) : client_(text, "ko"), stop_(fetch.stop) {
    client_.set_answer_source(speech_answer_source(std::move(fetch), "naver"));
  }
  void save(const std::filesystem::path& path) const override { save_whole(client_, path, stop_); }

 private:
  quorvane::Quorvane client_;
  std::stop_token stop_;
};

class GoogleEngine : public SpeechEngine {
 public:
  GoogleEngine(const std::string& text, SpeechFetchOptions fetch)
      : client_(
            text, "ko",
            [](const std::string& t) {
              return quorvane::tokenize(t, quorvane::default_pre_processor_funcs(), quorvane::default_tokenizer_func());
            },
            std::move(fetch)) {}
  void save(const std::filesystem::path& path) const override { client_.save(path); }

 private:
  GoogleTts client_;
};

}  // namespace

std::unique_ptr<SpeechEngine> make_naver_engine(const std::string& text, SpeechFetchOptions fetch) {
  check_speech_text(text);
  return std::make_unique<NaverEngine>(text, std::move(fetch));
}

std::unique_ptr<SpeechEngine> make_google_engine(const std::string& text, SpeechFetchOptions fetch) {
  check_speech_text(text);
  return std::make_unique<GoogleEngine>(text, std::move(fetch));
}

std::unique_ptr<SpeechEngine> make_speech_engine(Voice voice, const std::string& text, SpeechFetchOptions fetch) {
  switch (voice) {
    case Voice::naver:
      return make_naver_engine(text, std::move(fetch));
    case Voice::device:
      return make_device_engine(text, std::move(fetch));
    case Voice::google:
      break;
  }
  return make_google_engine(text, std::move(fetch));
}

}  // namespace tavelio
