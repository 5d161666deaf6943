// The pattern-building blocks of the chunker. Each holds compiled patterns
// and never changes after construction, so any thread may use it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvane/regex.h"

namespace quorvane {

// A pattern template: the escaped argument in, a pattern text out. Every
// template here is a fixed text in which "{}" stands for the argument.
using PatternFunc = std::function<std::string(const std::string& escaped)>;
PatternFunc pattern_template(std::string_view text_with_braces);

// Each code point of `text` as one argument.
std::vector<std::string> code_points(std::u32string_view text);

class RegexBuilder {
 public:
  RegexBuilder(std::vector<std::string> pattern_args, PatternFunc pattern_func, Regex::Flags flags = Regex::none);

  const std::vector<std::string> pattern_args;
  const PatternFunc pattern_func;
  const Regex::Flags flags;
  const Regex regex;

  std::string str() const { return regex.pattern(); }
};

class PreProcessorRegex {
 public:
  PreProcessorRegex(const std::vector<std::string>& search_args, const PatternFunc& search_func, std::string repl,
                    Regex::Flags flags = Regex::none);

  // Each pattern in turn: one left-to-right pass replacing every match.
  std::string run(std::string text) const;
  std::string str() const;

  const std::string repl;
  const std::vector<Regex> regexes;
};

class PreProcessorSub {
 public:
  PreProcessorSub(const std::vector<std::pair<std::string, std::string>>& sub_pairs, bool ignore_case = true);

  std::string run(std::string text) const;
  std::string str() const;

  const std::vector<PreProcessorRegex> pre_processors;
};

// A named function giving a compiled pattern: the tokenizer cases.
struct RegexFunc {
  std::string name;
  std::function<Regex()> func;
};

class Tokenizer {
 public:
  // Throws std::invalid_argument when a case gives no pattern.
  explicit Tokenizer(std::vector<RegexFunc> regex_funcs, Regex::Flags flags = Regex::ignore_case);

  // The text split at every match of the combined pattern.
  std::vector<std::string> run(std::string_view text) const;
  std::string str() const;

  const std::vector<RegexFunc> regex_funcs;
  const Regex::Flags flags;
  const Regex total_regex;
};

}  // namespace quorvane
