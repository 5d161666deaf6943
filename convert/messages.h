// The message formats of the message pane, and the messages of the pipeline.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tavelio {

// Dash rules of error blocks: the conversion job's, and the "no sound file"
// blocks of the play button and the pads.
inline constexpr int kJobRule = 39;
inline constexpr int kPlayRule = 34;

// Error block: empty line, "　※エラー", rule, the message lines (each
// given without its leading U+3000), rule, empty line.
std::string error_block(int rule_length, std::initializer_list<std::string_view> lines);

enum class ResultKind { hiragana, hangul };

// The most characters of a result text that a result block shows. Tk's text
// widget lays a logical line out whole, and a folded text is one line: a
// few hundred thousand characters of it would stall the window for seconds.
inline constexpr std::size_t kResultTextLimit = 10000;

// Result block: empty line, rule, title, rule, empty line, the text, then
// three line breaks (hiragana) or two (Hangul). A text longer than `limit`
// characters is cut there and followed by a line that names the document
// holding the whole text.
std::string result_block(ResultKind kind, std::string_view text, std::size_t limit = kResultTextLimit);

// The error blocks of the conversion job.
std::string no_file_error();
std::string not_utf8_error();
// Change-only mode found the text as it was at the previous conversion.
std::string no_change_error();
// Another job on the same application directory runs; this one waits.
std::string lock_wait_notice();
// The job could not take the application directory's lock file.
std::string lock_error();
// The job could not make files in `folder`, the data directory (shown
// whole, so that the user finds it).
std::string folder_not_writable_error(std::string_view folder);
// A document of the save directory could not be written; `name` is its
// path from the application directory ("save/hiragana.docx").
std::string document_not_saved_error(std::string_view name);
// Auto mode's watched folder went, and auto mode was switched off.
std::string watch_lost_error();
// The input's text is over kMaxInputTextBytes.
std::string too_large_error();

}  // namespace tavelio
