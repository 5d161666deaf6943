// Playback of save/sound.mp3: the play button, the "v" key and auto mode's
// automatic playback all hand it to the default application here.
#pragma once

#include <string>

#include "convert/message_sink.h"
#include "convert/work_files.h"

namespace tavelio {

// Opens save/sound.mp3 with the default application, without waiting for
// the launcher, and returns true; without the file (or with a directory or
// anything else that is no regular file in its place), the "no sound file"
// error block and false. Any thread (the block goes through the sink).
bool play_sound(const WorkFiles& files, MessageSink& sink);

// The block of the play button and the pads when there is no sound.
std::string no_sound_error_block();

}  // namespace tavelio
