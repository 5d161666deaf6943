// The tokenizer cases: each gives the compiled pattern of one kind of split
// point.
#pragma once

#include "quorvane/regex.h"

namespace quorvane::tokenizer_cases {

// The character after a tone mark, unless it is a line feed.
Regex tone_marks();
// "." or "," and the space after it, unless a "." and a letter precede it.
Regex period_comma();
// ":" not directly after a decimal digit.
Regex colon();
// Any other punctuation mark (the other_punctuation set).
Regex other_punctuation();
// Any punctuation mark at all; in no default list.
Regex legacy_all_punctuation();

}  // namespace quorvane::tokenizer_cases
