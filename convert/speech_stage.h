// The speech stage at the end of a conversion job, and playback of
// save/sound.mp3.
#pragma once

#include <string>

#include "convert/conversion_job.h"
#include "speech/speech_progress.h"

namespace tavelio {

// The Hangul text read aloud into save/sound.mp3 by the chosen engine
// (Naver when var_num is 1, the device's when it is 2, Google otherwise),
// under the generating banner, then the notice or the error block,
// automatic playback when auto mode started the job, and the trigger flag
// back to "stop". Catches every failure. Parts (the device voice's
// sentences too) come from the application directory's speech part cache
// unless TAVELIO_SPEECH_CACHE is "off"; `progress`, when given, hears of
// each part. When an online voice could not reach its service at all, the
// offline notice reads under the error block.
void make_sound(const JobContext& job, const std::string& hangul, SpeechProgress* progress = nullptr);

// Opens save/sound.mp3 with the default application, without waiting for
// the launcher, and returns true; without the file (or with a directory or
// anything else that is no regular file in its place), the "no sound file"
// error block and false. Any thread (the block goes through the sink).
bool play_sound(const WorkFiles& files, MessageSink& sink);

// The message texts of the stage.
std::string generating_banner();
std::string speech_error_block();
std::string speech_notice();
// The line under the error block when an online voice could not reach its
// service at all: the voice on the device needs no connection.
std::string offline_voice_notice();
std::string no_sound_error_block();

}  // namespace tavelio
