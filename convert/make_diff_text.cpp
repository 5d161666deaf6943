#include "convert/make_diff_text.h"

#include <filesystem>
#include <stdexcept>

#include "convert/messages.h"
#include "convert/sequence_comparison.h"
#include "platform/regular_file.h"
#include "platform/text_file.h"
#include "platform/utf8.h"

namespace tavelio {

AddedText added_text(std::string_view previous, std::string_view current) {
  const auto old_text = decode_utf8(previous);
  const auto new_text = decode_utf8(current);
  if (!old_text || !new_text) throw std::invalid_argument("added_text: a text is not UTF-8");
  AddedText added;
  for (const char32_t c : added_characters(*old_text, *new_text)) {
    added.diagnostics += "+ ";
    append_utf8(added.diagnostics, c);
    added.diagnostics += '\n';
    if (c != U'+' && c != U' ') append_utf8(added.text, c);
  }
  return added;
}

DiffStep make_diff_text(const WorkFiles& files, MessageSink& sink, DiagnosticLines& out) {
  // A link or a special file in place of before_text.txt is no previous
  // text: it is replaced by the whole text, as at the first conversion, and
  // never followed or opened.
  if (!is_own_regular_file(files.before_text_txt())) {
    // A text that is not UTF-8 ends the job anyway; kept as the text to
    // compare with, it would end every later run the same way, even once
    // the file is saved as UTF-8, until a file is chosen again.
    if (!read_work_utf8_text(files.replace_txt())) {
      sink.insert_top(not_utf8_error());
      return DiffStep::end_job;
    }
    copy_work_file(files.replace_txt(), files.before_text_txt());
    return DiffStep::go_on;
  }
  const auto current = read_work_utf8_text(files.replace_txt());
  const auto previous = read_work_utf8_text(files.before_text_txt());
  if (!current || !previous) {
    sink.insert_top(not_utf8_error());
    return DiffStep::end_job;
  }
  if (*current == *previous) {
    sink.insert_top(no_change_error());
    return DiffStep::end_job;
  }

  const AddedText added = added_text(*previous, *current);
  if (!added.diagnostics.empty()) {
    // One write for all lines: a long addition would otherwise flush once per character.
    out.line(std::string_view(added.diagnostics).substr(0, added.diagnostics.size() - 1));
  }
  write_text_file(files.diff_text_txt(), added.text);
  copy_work_file(files.replace_txt(), files.before_text_txt());
  copy_work_file(files.diff_text_txt(), files.replace_txt());
  return DiffStep::go_on;
}

}  // namespace tavelio
