// The speech stage at the end of a conversion job: the Hangul text read
// aloud into save/sound.mp3, told in the pane, and what it came to.
#pragma once

#include <memory>
#include <string>

#include "convert/conversion_job.h"
#include "speech/speech_progress.h"

namespace tavelio {

// What the speech stage came to.
struct SpeechOutcome {
  enum class Kind {
    written,  // save/sound.mp3 is the new sound
    failed,   // no new sound; `reason` says why
    stopped,  // the host stopped the job (the window closed) before the sound was whole
  };
  Kind kind = Kind::written;
  std::string reason;  // what ended it without a sound, as the engine told it; empty when written
  // An online voice could not reach its service at all: the case the voice
  // on the device is the answer to.
  bool unreachable = false;
};

// The Hangul text read aloud into save/sound.mp3 by the engine of the voice
// chosen in the shared state (Google while none is), under the generating
// banner, then the notice or the error block, automatic playback when auto
// mode started the job, and the trigger flag back to "stop". Catches every
// failure: each ends in the error block and the returned outcome, and goes
// to `job.err` too. Parts (the device voice's sentences too) come from the
// application directory's speech part cache unless TAVELIO_SPEECH_CACHE is
// "off"; `progress`, when given, hears of each part. When an online voice
// could not reach its service at all, the offline notice reads under the
// error block. Runs on the job's thread.
SpeechOutcome make_sound(const JobContext& job, const std::string& hangul, SpeechProgress* progress = nullptr);

// The stage as the job's last observer (convert/job_setup.h): make_sound(),
// and the job told that no sound was made (JobEnd::speech_failed) unless
// it was written. `progress` is not owned and outlives the job.
std::shared_ptr<JobObserver> speech_stage(SpeechProgress* progress = nullptr);

// The message texts of the stage.
std::string generating_banner();
std::string speech_error_block();
std::string speech_notice();
// The line under the error block when an online voice could not reach its
// service at all: the voice on the device needs no connection.
std::string offline_voice_notice();

}  // namespace tavelio
