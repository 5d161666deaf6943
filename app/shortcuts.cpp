/*
 * A key press travels from Tk's binding through the key_down command to a table lookup, and the
 * row found selects which of the operations handed to the constructor runs. The folder button's
 * command stands apart from that path.
 */
#include "app/shortcuts.h"

#include "app/key_identity.h"
#include "app/widget_names.h"
#include "platform/open_file.h"

namespace tavelio {

void open_folder(const WorkFiles& files) { open_directory(files.save_dir()); }

const ShortcutRow* find_shortcut(const std::string& identity) {
  // Table keys are single characters, so an empty or longer identity matches no row.
  if (identity.size() != 1) return nullptr;
  for (const ShortcutRow& row : kShortcutTable)
    if (row.key == identity[0]) return &row;
  return nullptr;
}

Shortcuts::Shortcuts(TkInterp& tk, DiagnosticLines& out, Operations operations)
    : tk_(tk), out_(out), operations_(std::move(operations)) {
  tk_.create_command("key_down", [this](const std::vector<std::string>& args) { key_down(std::stoi(args.at(0))); });
}

void Shortcuts::bind() { tk_.call({"bind", widgets::root, "<KeyPress>", "key_down %k"}); }

void Shortcuts::key_down(int keycode) {
  const std::string identity = key_identity(tk_, keycode);
  // Printed before the lookup, so keys without a shortcut appear too.
  out_.line("押したキー：" + identity);
  const ShortcutRow* row = find_shortcut(identity);
  if (row == nullptr) return;
  // For example, '3' finds {'3', pad_save, 3} and calls pad_save(3), while 'E' calls pad_on(3).
  switch (row->operation) {
    case ShortcutOperation::convert:
      operations_.convert();
      break;
    case ShortcutOperation::play:
      operations_.play();
      break;
    case ShortcutOperation::pad_save:
      operations_.pad_save(row->pad);
      break;
    case ShortcutOperation::pad_on:
      operations_.pad_on(row->pad);
      break;
  }
}

}  // namespace tavelio
