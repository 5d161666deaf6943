/*
 * Measures, trims and cuts UTF-8 text by whole code points, so that no character is split between
 * two parts. tokenize calls _len to see whether a text must be split, then _clean_tokens, then
 * _minimize on each token left.
 */
#include "quorvane/utils.h"

#include "platform/utf8.h"
#include "quorvane/regex.h"
#include "quorvane/tokenizer/core.h"
#include "quorvane/tokenizer/symbols.h"

namespace quorvane {
namespace {

bool in_strip_set(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// "^[...]*$" over ALL_PUNC and the six ASCII white-space characters.
const Regex& all_punc_or_space() {
  static const Regex regex = [] {
    std::string set;
    // Escaped because marks such as "]" would otherwise end the character class.
    for (const std::string& c : code_points(symbols::ALL_PUNC)) set += escape(c);
    set += escape(" \t\n\r\v\f");
    return Regex("^[" + set + "]*$");
  }();
  return regex;
}

}  // namespace

std::size_t _len(std::string_view text) { return tavelio::count_code_points(text); }

std::string strip(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!in_strip_set(tavelio::next_code_point(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Steps back over continuation bytes (10xxxxxx) to the first byte of the last character, which
    // can then be decoded forwards.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t probe = start;
    if (!in_strip_set(tavelio::next_code_point(text, probe))) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> _clean_tokens(const std::vector<std::string>& tokens) {
  std::vector<std::string> out;
  for (const std::string& token : tokens)
    if (!all_punc_or_space().full_match(token)) out.push_back(strip(token));
  return out;
}

// Both texts must be valid UTF-8, since the decoded results are used untested. With " " and 5,
// "aaaa bbb" gives "aaaa" and "bbb".
std::vector<std::string> _minimize(std::string_view the_string, std::string_view delim, std::size_t max_size) {
  std::vector<std::string> parts;
  const std::u32string whole = *tavelio::decode_utf8(the_string);
  const std::u32string d = *tavelio::decode_utf8(delim);
  // The recursion of the definition, as a loop: each round cuts one part
  // off the rest, which is a view, so a long token costs its length once.
  std::u32string_view rest = whole;
  for (;;) {
    // Drops the delimiter that the last cut left at the front.
    if (!d.empty() && rest.starts_with(d)) rest.remove_prefix(d.size());
    if (rest.size() <= max_size) {
      parts.push_back(tavelio::encode_utf8(rest));
      return parts;
    }
    std::size_t cut = max_size;
    if (!d.empty() && d.size() <= max_size) {
      // The search starts where a delimiter still ends within max_size: position 4 in the example.
      const std::size_t at = rest.rfind(d, max_size - d.size());
      if (at != std::u32string_view::npos) cut = at;
    }
    parts.push_back(tavelio::encode_utf8(rest.substr(0, cut)));
    rest.remove_prefix(cut);
  }
}

}  // namespace quorvane
