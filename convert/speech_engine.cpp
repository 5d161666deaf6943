#include "convert/speech_engine.h"

#include "platform/google_tts.h"
#include "quorvane/tts.h"

namespace tavelio {
namespace {

class NaverEngine : public SpeechEngine {
 public:
  explicit NaverEngine(const std::string& text) : client_(text, "ko") {}
  void save(const std::filesystem::path& path) const override { client_.save(path.string()); }

 private:
  quorvane::Quorvane client_;
};

class GoogleEngine : public SpeechEngine {
 public:
  explicit GoogleEngine(const std::string& text)
      : client_(text, "ko", [](const std::string& t) {
          return quorvane::tokenize(t, quorvane::default_pre_processor_funcs(), quorvane::default_tokenizer_func());
        }) {}
  void save(const std::filesystem::path& path) const override { client_.save(path); }

 private:
  GoogleTts client_;
};

}  // namespace

std::unique_ptr<SpeechEngine> make_naver_engine(const std::string& text) { return std::make_unique<NaverEngine>(text); }

std::unique_ptr<SpeechEngine> make_google_engine(const std::string& text) { return std::make_unique<GoogleEngine>(text); }

}  // namespace tavelio
