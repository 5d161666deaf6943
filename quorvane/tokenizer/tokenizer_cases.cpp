/*
 * Builds the patterns at which a long text is split. The marks that need a look at their
 * neighbours have cases of their own, and other_punctuation takes the rest of ALL_PUNC.
 */
#include "quorvane/tokenizer/tokenizer_cases.h"

#include <algorithm>

#include "quorvane/tokenizer/core.h"
#include "quorvane/tokenizer/symbols.h"

namespace quorvane::tokenizer_cases {
namespace {

// ALL_PUNC less the tone marks, the full stop and comma, and the colon.
std::u32string other_punctuation_set() {
  std::u32string set;
  for (char32_t c : symbols::ALL_PUNC) {
    const auto in = [c](std::u32string_view s) { return s.find(c) != std::u32string_view::npos; };
    // A mark left in this set would split whatever stands beside it: "1.5" at the point, "10:30"
    // at the colon.
    if (!in(symbols::TONE_MARKS) && !in(symbols::PERIOD_COMMA) && !in(symbols::COLON)) set += c;
  }
  return set;
}

}  // namespace

// The tone_marks pre-processor puts a space after each mark, so after it has run the character
// matched here is that space and not a letter.
Regex tone_marks() { return RegexBuilder(code_points(symbols::TONE_MARKS), pattern_template("(?<={}).")).regex; }

Regex period_comma() {
  // The pattern needs the space, so "1.5" stays whole; the lookbehind keeps "e.g. this" together.
  return RegexBuilder(code_points(symbols::PERIOD_COMMA), pattern_template(R"((?<!\.[a-z]){} )")).regex;
}

Regex colon() { return RegexBuilder(code_points(symbols::COLON), pattern_template(R"((?<!\d){})")).regex; }

Regex other_punctuation() { return RegexBuilder(code_points(other_punctuation_set()), pattern_template("{}")).regex; }

Regex legacy_all_punctuation() { return RegexBuilder(code_points(symbols::ALL_PUNC), pattern_template("{}")).regex; }

}  // namespace quorvane::tokenizer_cases
