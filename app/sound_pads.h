// The sound pads: eight buttons that keep copies of save/sound.mp3 as
// save/1.mp3 to save/8.mp3 and play them again.
//
// Everything here runs on the GUI thread. No other thread reads a pad.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/pad_table.h"
#include "app/tk_interp.h"
#include "convert/diagnostics.h"
#include "convert/message_sink.h"
#include "convert/work_files.h"

namespace tavelio {

// One pad: a Tk button, made from its row of the widget table, whose look
// (lit or unlit) is its only state.
class pad_btn {
 public:
  struct Context {
    TkInterp& tk;
    const WorkFiles& files;
    MessageSink& pane;
    DiagnosticLines& out;
    DiagnosticLines& err;
  };
  // The pad of `row`, whose button (unlit, its command the Tcl command
  // `pad_on N` that SoundPads registers) the window makes.
  pad_btn(const Context& context, const PadRow& row);

  // Registers the pad: copies save/sound.mp3 over save/N.mp3 (atomically),
  // lights the pad and shows the notice line. Without save/sound.mp3 nothing
  // happens. A failed copy only writes a diagnostic to standard error.
  void pad_save();

  // Plays the pad: the "self_name:" and "name_mp3:" lines, then save/N.mp3
  // handed to the default player and the pad lit, or, without the file, the
  // pad unlit and the "no sound file" error block. Does not wait for the
  // player.
  void pad_on();

  bool lit();
  const std::string& path() const { return path_; }

  std::string text_name;  // "1" to "8"

 private:
  void set_lit(bool lit);

  Context context_;
  std::string path_;
};

// The notice line of a registration ("　+パッドNに音声を登録しました。").
std::string pad_notice(int number);

class SoundPads {
 public:
  // Registers the Tcl command `pad_on N` of the pads kPads lists.
  explicit SoundPads(const pad_btn::Context& context);

  pad_btn& pad(int number) { return *pads_.at(static_cast<std::size_t>(number - 1)); }

 private:
  pad_btn::Context context_;
  std::array<std::unique_ptr<pad_btn>, kPads.size()> pads_;
};

}  // namespace tavelio
