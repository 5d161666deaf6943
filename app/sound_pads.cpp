#include "app/sound_pads.h"

#include <filesystem>
#include <system_error>

#include "app/colours.h"
#include "platform/open_file.h"
#include "platform/regular_file.h"
#include "platform/text_file.h"
#include "speech/playback.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace c = colours;

std::string pad_notice(int number) { return "\u3000+パッド" + std::to_string(number) + "に音声を登録しました。\n\n"; }

pad_btn::pad_btn(const Context& context, const PadRow& row)
    : text_name(std::to_string(row.number)), context_(context), path_(row.path) {}

void pad_btn::set_lit(bool lit) {
  context_.tk.call({path_, "configure", "-background", lit ? c::pad_active : c::bg_box, "-foreground",
                    lit ? c::fg_normal : c::text_btn});
}

bool pad_btn::lit() { return context_.tk.call({path_, "cget", "-background"}) == c::pad_active; }

void pad_btn::pad_save() {
  const int number = std::stoi(text_name);
  const fs::path target = context_.files.pad_mp3(number);
  const fs::path source = context_.files.sound_mp3();
  std::error_code ec;
  if (!fs::exists(source, ec)) return;
  // The speech stage replaces sound.mp3 only by rename, so this reads the
  // earlier sound or the new one whole, even while a job is saving.
  try {
    copy_file_atomic(source, target);
    // A copy is the sound as it was saved, permission bits included.
    fs::permissions(target, fs::status(source).permissions() & fs::perms::mask, fs::perm_options::replace);
  } catch (const std::exception& e) {
    context_.err.line("pad " + text_name + " not registered: " + e.what());
    return;
  }
  set_lit(true);
  context_.pane.insert_top(pad_notice(number));
}

void pad_btn::pad_on() {
  const std::string relative = WorkFiles::pad_relative(std::stoi(text_name));
  context_.out.line("self_name: " + path_);
  context_.out.line("name_mp3: " + relative);
  const fs::path file = context_.files.pad_mp3(std::stoi(text_name));
  // Only a regular file is a sound to play: a directory in its place would
  // open the file manager instead.
  if (is_regular_file_at(file)) {
    set_lit(true);
    open_with_default_application(file);  // the player's outcome is not examined
  } else {
    set_lit(false);
    context_.pane.insert_top(no_sound_error_block());
  }
}

SoundPads::SoundPads(const pad_btn::Context& context) : context_(context) {
  for (std::size_t i = 0; i < kPads.size(); ++i) pads_[i] = std::make_unique<pad_btn>(context_, kPads[i]);
  context_.tk.create_command("pad_on", [this](const std::vector<std::string>& args) { pad(std::stoi(args.at(0))).pad_on(); });
}

}  // namespace tavelio
