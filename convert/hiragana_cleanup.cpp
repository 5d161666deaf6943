#include "convert/hiragana_cleanup.h"

#include "convert/text_replace.h"
#include "platform/utf8.h"

namespace tavelio {
namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";

// What rows 3 to 6 leave of a run of n equal marks: pairs first ("、、" →
// "、"), then triples of what is left ("、、、" → "、").
std::size_t marks_left(std::size_t n) {
  const std::size_t after_pairs = n / 2 + n % 2;
  return after_pairs / 3 + after_pairs % 3;
}

}  // namespace

std::string clean_up_hiragana(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  char32_t previous = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t cp = next_code_point(text, pos);
    if (cp == U'\n') {
      // Rows 1 and 2 mark a reading that ends in は or へ; row 7 drops the break.
      if (previous == U'は' || previous == U'へ') out += kIdeographicSpace;
    } else if (cp == U'、' || cp == U'。') {
      // Rows 3 to 6 shrink the run; row 8 puts U+3000 behind every 。.
      std::size_t n = 1;
      std::size_t end = pos;
      while (end < text.size()) {
        std::size_t next = end;
        if (next_code_point(text, next) != cp) break;
        ++n;
        end = next;
      }
      for (std::size_t k = marks_left(n); k > 0; --k) {
        out.append(text.substr(start, pos - start));
        if (cp == U'。') out += kIdeographicSpace;
      }
      pos = end;
    } else {
      out.append(text.substr(start, pos - start));
      if (cp == U'を') out += kIdeographicSpace;  // row 9
    }
    previous = cp;
  }
  return out;
}

std::string clean_up_hiragana_row_by_row(std::string_view reading_list) {
  std::string text(reading_list);
  for (const Replacement& r : kHiraganaCleanup) text = replace_all(text, r.find, r.replace_with);
  return text;
}

std::string fold_newlines(std::string_view text) { return replace_all(text, "\n", "\u3000"); }

}  // namespace tavelio
