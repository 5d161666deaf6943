// Change-only conversion: the step of the conversion job that replaces the
// extracted text in replace.txt by the characters added since the previous
// change-only conversion, whose text before_text.txt keeps.
#pragma once

#include <string>
#include <string_view>

#include "convert/diagnostics.h"
#include "convert/message_sink.h"
#include "convert/work_files.h"

namespace tavelio {

struct AddedText {
  // The added characters in their order, without "+" and ASCII spaces
  // (UTF-8, "\n" line breaks).
  std::string text;
  // The diagnostic lines: "+ " and the character for every added character,
  // "+" and space included, each ending in "\n" (so an added line break
  // gives "+ " and an empty line).
  std::string diagnostics;
};

// The characters of `current` that the comparison with `previous` marks as
// added. Both texts must be well-formed UTF-8 with "\n" line breaks.
AddedText added_text(std::string_view previous, std::string_view current);

enum class DiffStep { go_on, end_job };

// The change-only step on the working files, called after the extraction:
//  - no before_text.txt yet (or a link or special file in its place, which
//    is replaced, never followed): replace.txt is copied to it; go on with
//    the whole text (when replace.txt is not UTF-8: the UTF-8 error block;
//    end, nothing written, so the next run starts afresh as well);
//  - either text not UTF-8: the UTF-8 error block; end, nothing written;
//  - equal texts (line endings aside): the no-change error block; end,
//    nothing written;
//  - otherwise the diagnostic lines go to `out`, the added text to
//    diff_text.txt, replace.txt over before_text.txt and diff_text.txt over
//    replace.txt; go on.
// Every file is replaced atomically, and read only when it is a regular
// file itself, not a link. Throws FileError when a file cannot be read or
// written (the job reports it on standard error). Runs on the job's
// thread.
DiffStep make_diff_text(const WorkFiles& files, MessageSink& sink, DiagnosticLines& out);

}  // namespace tavelio
