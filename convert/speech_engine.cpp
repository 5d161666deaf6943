#include "convert/speech_engine.h"

#include <random>
#include <system_error>

#include "platform/google_tts.h"
#include "platform/path_text.h"
#include "platform/text_file.h"
#include "quorvane/tts.h"

namespace tavelio {
namespace {
namespace fs = std::filesystem;

// A new empty file beside `target`, named after it, for a writer that must
// not be seen half done.
fs::path make_part_file(const fs::path& target) {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = utf8_from_path(target.filename());
    name.insert(0, 1, '.');
    name += ".part";
    name += std::to_string(rd());
    const fs::path part = target.parent_path() / path_from_utf8(name);
    if (create_file_if_absent(part)) return part;
  }
  throw FileError("cannot create a file beside " + utf8_from_path(target) + ": every name tried is taken");
}

// The client writes its file part by part; it writes a file of its own
// here, which replaces the target by rename only when whole. So whoever
// reads the target (a pad being registered during a job) sees the earlier
// sound or the new one, never a part of it.
void save_whole(const quorvane::Quorvane& client, const fs::path& target) {
  const fs::path part = make_part_file(target);
  std::error_code ignored;
  try {
    client.save(utf8_from_path(part));
    fs::rename(part, target);
  } catch (const quorvane::QuorvaneError&) {
    // The service failed. The client removes its file then, so the sound
    // is gone afterwards, as when the client writes the target itself.
    fs::remove(part, ignored);
    fs::remove(target);
    throw;
  } catch (...) {
    // Nothing to send (a text of spaces alone) leaves the client's file
    // empty, which is whole and becomes the sound as the client leaves it.
    // Any other failure keeps the earlier sound.
    if (fs::exists(part, ignored) && fs::file_size(part, ignored) == 0) fs::rename(part, target, ignored);
    fs::remove(part, ignored);
    throw;
  }
}

class NaverEngine : public SpeechEngine {
 public:
  NaverEngine(const std::string& text, SpeechFetchOptions fetch) : client_(text, "ko") {
    client_.set_fetch_options(std::move(fetch));
  }
  void save(const std::filesystem::path& path) const override { save_whole(client_, path); }

 private:
  quorvane::Quorvane client_;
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
  return std::make_unique<NaverEngine>(text, std::move(fetch));
}

std::unique_ptr<SpeechEngine> make_google_engine(const std::string& text, SpeechFetchOptions fetch) {
  return std::make_unique<GoogleEngine>(text, std::move(fetch));
}

}  // namespace tavelio
