#include "speech/speech_stage.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "convert/messages.h"
#include "platform/https_client.h"
#include "speech/playback.h"
#include "speech/sound_part_file.h"
#include "speech/speech_engine.h"

namespace tavelio {
namespace {

std::string spaces(int n) {
  std::string out;
  while (n-- > 0) out += "\u3000";
  return out;
}

// The stage's requests get five minutes from its start, cutting the text
// into parts included.
constexpr std::chrono::minutes kStageLimit{5};

std::unique_ptr<SpeechEngine> make_engine(const JobContext& job, const std::string& text, SpeechProgress* progress,
                                          std::chrono::steady_clock::time_point started) {
  SpeechFetchOptions fetch{speech_cache_at(job.files.speech_cache_dir()), progress, job.stop};
  fetch.deadline = started + kStageLimit;
  fetch.trim_after_save = false;  // after the player starts
  // No radio button clicked yet: "男", which shows as selected, is Google.
  return make_speech_engine(job.state.var_num.load().value_or(Voice::google), text, std::move(fetch));
}

// Whether `e`, or a failure it was made from, is a service that could not
// be reached at all: the case the voice on the device is the answer to.
bool for_want_of_a_connection(const std::exception& e) {
  if (dynamic_cast<const HttpUnreachable*>(&e) != nullptr) return true;
  try {
    std::rethrow_if_nested(e);
  } catch (const std::exception& cause) {
    return for_want_of_a_connection(cause);
  } catch (...) {
  }
  return false;
}

// The engine run: the banner once the engine is made, then the sound.
// Tells the pane nothing else; every failure becomes the outcome.
SpeechOutcome speak(const JobContext& job, const std::string& hangul, SpeechProgress* progress) {
  const auto started = std::chrono::steady_clock::now();
  try {
    const auto engine = make_engine(job, hangul, progress, started);
    job.sink.insert_top(generating_banner());
    engine->save(job.files.sound_mp3());
    return {SpeechOutcome::Kind::written, "", false};
  } catch (const std::exception& e) {
    // Every failure of every engine ends up in the error block; what it
    // was goes to the developer.
    job.err.line(std::string("speech stage failed: ") + e.what());
    const auto kind = job.stop.stop_requested() ? SpeechOutcome::Kind::stopped : SpeechOutcome::Kind::failed;
    return {kind, e.what(), for_want_of_a_connection(e)};
  } catch (...) {
    job.err.line("speech stage failed: an error of unknown kind");
    return {SpeechOutcome::Kind::failed, "an error of unknown kind", false};
  }
}

class SpeechStage : public JobObserver {
 public:
  explicit SpeechStage(SpeechProgress* progress) : progress_(progress) {}
  void documents_written(const JobContext& job, const std::string& hangul) override {
    if (make_sound(job, hangul, progress_).kind != SpeechOutcome::Kind::written)
      throw std::runtime_error("no sound was made");
  }

 private:
  SpeechProgress* progress_;
};

}  // namespace

std::string generating_banner() {
  const std::string rule(44, '+');
  return rule + "\n" +                                                     //
         "+\u3000音声を生成しています……" + spaces(8) + "+\n" +             //
         "+\u3000しばらくお待ちください……" + spaces(7) + "+\n" +           //
         "+\u3000これには時間がかかる場合があります……" + spaces(1) + "+\n" +  //
         rule + "\n\n";
}

std::string speech_error_block() {
  return error_block(kJobRule, {"何らかの理由で、音声ファイルは生成されま", "せんでした。インターネットに繋がっている",
                                "か確認してください。変換が正常に行われて", "いれば、変換結果は下記に表示されているは",
                                "ずです。差分モードを仕様している場合は変", "更があったか確認してください。"});
}

std::string speech_notice() { return "\n\u3000+音声が生成されました。\n\n"; }

std::string offline_voice_notice() { return "\u3000※音声選択の「端末」なら、インターネットなしで音声を生成できます。\n\n"; }

SpeechOutcome make_sound(const JobContext& job, const std::string& hangul, SpeechProgress* progress) {
  // The job holds the directory's lock: a part file beside the sound is a
  // killed job's.
  SoundPartFile::remove_stale(job.files.sound_mp3());
  const SpeechOutcome outcome = speak(job, hangul, progress);
  // Inserted first, so that it reads under the error block.
  if (outcome.unreachable) job.sink.insert_top(offline_voice_notice());
  job.sink.insert_top(outcome.kind == SpeechOutcome::Kind::written ? speech_notice() : speech_error_block());

  if (job.state.var_check.load() && job.state.var_btn1.load() == Trigger::play) play_sound(job.files, job.sink);
  // Listing the cache takes a moment that nobody should wait for before
  // hearing the sound.
  if (const auto cache = speech_cache_at(job.files.speech_cache_dir())) cache->trim();
  Trigger expected = Trigger::play;
  job.state.var_btn1.compare_exchange_strong(expected, Trigger::stop);
  return outcome;
}

std::shared_ptr<JobObserver> speech_stage(SpeechProgress* progress) { return std::make_shared<SpeechStage>(progress); }

}  // namespace tavelio
