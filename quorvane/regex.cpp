#include "quorvane/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>

namespace quorvane {

struct Regex::Code {
  pcre2_code* code = nullptr;
  ~Code() { pcre2_code_free(code); }
};

namespace {

struct MatchDataDeleter {
  void operator()(pcre2_match_data* md) const { pcre2_match_data_free(md); }
};

std::size_t next_char_end(std::string_view text, std::size_t pos) {
  ++pos;
  while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  return pos;
}

// PCRE2 10.42 folds neither U+0130 nor U+0131 to i. For case-insensitive
// patterns the subject is matched with both written as "i", and offsets are
// mapped back to the text as given.
struct Subject {
  std::string text;
  std::vector<std::size_t> original;  // offset in the given text, per byte of `text`, plus the end
  bool mapped = false;

  Subject(std::string_view given, bool ignore_case) {
    static constexpr std::string_view kCapitalDotted = "\u0130", kSmallDotless = "\u0131";
    if (!ignore_case || (given.find(kCapitalDotted) == std::string_view::npos &&
                         given.find(kSmallDotless) == std::string_view::npos)) {
      text = given;
      return;
    }
    mapped = true;
    for (std::size_t i = 0; i < given.size();) {
      if (given.substr(i, 2) == kCapitalDotted || given.substr(i, 2) == kSmallDotless) {
        text += 'i';
        original.push_back(i);
        i += 2;
      } else {
        text += given[i];
        original.push_back(i++);
      }
    }
    original.push_back(given.size());
  }
  std::size_t to_given(std::size_t offset) const { return mapped ? original[offset] : offset; }
};

}  // namespace

Regex::Regex(std::string pattern, Flags flags) : pattern_(std::move(pattern)), flags_(flags) {
  uint32_t options = PCRE2_UTF | PCRE2_UCP;
  if (flags & ignore_case) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  auto code = std::make_shared<Code>();
  code->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), options, &error, &offset, nullptr);
  if (code->code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    throw RegexError("bad pattern '" + pattern_ + "' at " + std::to_string(offset) + ": " +
                     reinterpret_cast<const char*>(message));
  }
  // Compiled to machine code where PCRE2 can: the chunker runs its patterns
  // over the whole text, up to 16 MiB. Where it cannot, matching is
  // interpreted, with the same results.
  pcre2_jit_compile(code->code, PCRE2_JIT_COMPLETE);
  code_ = std::move(code);
}

// Calls on_match(begin, end) for each match, left to right, offsets in
// `text`. After a zero-width match the next one may not be zero-width at
// the same place.
template <typename OnMatch>
void Regex::for_each_match(std::string_view given, OnMatch on_match) const {
  const Subject subject(given, flags_ & ignore_case);
  const std::string& text = subject.text;
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> md(pcre2_match_data_create_from_pattern(code_->code, nullptr));
  std::size_t start = 0;
  uint32_t options = 0;
  // PCRE2 checks the whole subject's UTF-8 on every call, not just the part
  // after the start offset: checked once here, a long text with many
  // matches costs its length, not its length times its matches.
  uint32_t checked = 0;
  while (start <= text.size()) {
    const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start,
                               options | checked, md.get(), nullptr);
    checked = PCRE2_NO_UTF_CHECK;  // every later start is a character boundary of a valid subject
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (options == 0 || start >= text.size()) break;
      start = next_char_end(text, start);  // no non-empty match here: move on one character
      options = 0;
      continue;
    }
    if (rc < 0) throw RegexError("matching '" + pattern_ + "' failed with code " + std::to_string(rc));
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(md.get());
    on_match(subject.to_given(ovector[0]), subject.to_given(ovector[1]));
    start = ovector[1];
    options = ovector[0] == ovector[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
  }
}

std::vector<std::string> Regex::split(std::string_view text) const {
  std::vector<std::string> pieces;
  std::size_t previous = 0;
  for_each_match(text, [&](std::size_t begin, std::size_t end) {
    pieces.emplace_back(text.substr(previous, begin - previous));
    previous = end;
  });
  pieces.emplace_back(text.substr(previous));
  return pieces;
}

std::string Regex::sub(std::string_view text, std::string_view replacement) const {
  std::string out;
  std::size_t previous = 0;
  for_each_match(text, [&](std::size_t begin, std::size_t end) {
    out.append(text.substr(previous, begin - previous));
    out.append(replacement);
    previous = end;
  });
  out.append(text.substr(previous));
  return out;
}

bool Regex::full_match(std::string_view given) const {
  const Subject subject(given, flags_ & ignore_case);
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> md(pcre2_match_data_create_from_pattern(code_->code, nullptr));
  const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.text.data()), subject.text.size(), 0,
                             PCRE2_ANCHORED | PCRE2_ENDANCHORED, md.get(), nullptr);
  return rc >= 0;
}

std::string escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const bool word = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
    if (u < 0x80 && !word) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace quorvane
