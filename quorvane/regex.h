// Compiled regular expressions over UTF-8 text (PCRE2, UTF and Unicode
// properties on), with the split and substitution the chunker needs.
//
// Case-insensitive matching is Unicode simple case folding; on top of what
// PCRE2 does, U+0130 and U+0131 match the letter i, as the chunking rules
// expect. A Regex is immutable and may be shared between threads.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class RegexError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class Regex {
 public:
  enum Flags { none = 0, ignore_case = 1 };

  // Throws RegexError for a pattern PCRE2 rejects.
  Regex(std::string pattern, Flags flags = none);

  const std::string& pattern() const { return pattern_; }
  Flags flags() const { return flags_; }

  // The pieces between matches, in order; empty pieces included.
  std::vector<std::string> split(std::string_view text) const;
  // Every non-overlapping match, zero-width ones included, replaced by
  // `replacement` (inserted literally). Each match is judged on `text`.
  std::string sub(std::string_view text, std::string_view replacement) const;
  // True when the whole of `text` matches.
  bool full_match(std::string_view text) const;

 private:
  struct Code;
  struct Match {
    std::size_t begin, end;
  };
  template <typename OnMatch>
  void for_each_match(std::string_view text, OnMatch on_match) const;

  std::string pattern_;
  Flags flags_;
  std::shared_ptr<const Code> code_;
};

// `text` with every character the pattern syntax treats specially
// preceded by a backslash, so that it matches itself. Non-ASCII characters
// are left alone.
std::string escape(std::string_view text);

}  // namespace quorvane
