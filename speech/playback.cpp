#include "speech/playback.h"

#include "convert/messages.h"
#include "platform/open_file.h"
#include "platform/regular_file.h"

namespace tavelio {

std::string no_sound_error_block() {
  return error_block(kPlayRule, {"音声ファイルが生成されていません。", "最初に変換を行ってください。"});
}

bool play_sound(const WorkFiles& files, MessageSink& sink) {
  // Only a regular file is a sound: a directory in its place would open
  // the file manager.
  if (!is_regular_file_at(files.sound_mp3())) {
    sink.insert_top(no_sound_error_block());
    return false;
  }
  open_with_default_application(files.sound_mp3());
  return true;
}

}  // namespace tavelio
