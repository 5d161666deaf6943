// Single-key shortcuts: every key press in the main window reaches
// key_down, which prints the key and runs the row of the shortcut table
// that the key's identity matches.
//
// Everything here runs on the GUI thread.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/pad_table.h"
#include "app/tk_interp.h"
#include "convert/diagnostics.h"
#include "convert/work_files.h"

namespace tavelio {

enum class ShortcutOperation { convert, play, pad_save, pad_on };

struct ShortcutRow {
  char key;  // key identity
  ShortcutOperation operation;
  int pad;  // for pad_save and pad_on
};

// The table, in the order the rows are tested: C, V, the register keys of
// the pads, then their play keys.
inline constexpr std::array<ShortcutRow, 2 + 2 * kPads.size()> kShortcutTable = [] {
  std::array<ShortcutRow, 2 + 2 * kPads.size()> rows{};
  rows[0] = {'C', ShortcutOperation::convert, 0};
  rows[1] = {'V', ShortcutOperation::play, 0};
  for (std::size_t i = 0; i < kPads.size(); ++i) {
    rows[2 + i] = {kPads[i].register_key, ShortcutOperation::pad_save, kPads[i].number};
    rows[2 + kPads.size() + i] = {kPads[i].play_key, ShortcutOperation::pad_on, kPads[i].number};
  }
  return rows;
}();

// The open-folder button's command: opens the save directory in the
// system's file manager (no key is bound to it).
void open_folder(const WorkFiles& files);

// The row a key identity matches, or none.
const ShortcutRow* find_shortcut(const std::string& identity);

class Shortcuts {
 public:
  struct Operations {
    std::function<void()> convert;  // check_btn1, then replace2hangul
    std::function<void()> play;     // play_sound
    std::function<void(int pad)> pad_save;
    std::function<void(int pad)> pad_on;
  };
  Shortcuts(TkInterp& tk, DiagnosticLines& out, Operations operations);

  // Binds every key press of the main window to key_down with the key code
  // (%k). On the toplevel's tag, so the focused widget's own bindings (a
  // character typed into the pane or the path field) run first.
  void bind();

  // Writes "押したキー：" and the key's identity, and runs the matching row,
  // if any. Every press runs, repeats included.
  void key_down(int keycode);

 private:
  TkInterp& tk_;
  DiagnosticLines& out_;
  Operations operations_;
};

}  // namespace tavelio
