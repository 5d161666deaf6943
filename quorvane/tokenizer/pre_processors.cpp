/*
 * Rewrites a text by regular expression before it is measured and split. The compiled patterns sit
 * in function-local statics, built on the first call and shared by later ones. end_of_line_hyphen
 * has to run before newline, which takes away the line feeds it looks for.
 */
#include "quorvane/tokenizer/pre_processors.h"

#include "quorvane/tokenizer/core.h"
#include "quorvane/tokenizer/symbols.h"

namespace quorvane::pre_processors {
namespace {

std::vector<std::string> abbreviation_args() {
  return {symbols::ABBREVIATIONS.begin(), symbols::ABBREVIATIONS.end()};
}

std::vector<std::pair<std::string, std::string>> sub_pairs() {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [search, replacement] : symbols::SUB_PAIRS) pairs.emplace_back(search, replacement);
  return pairs;
}

}  // namespace

std::string tone_marks(std::string text) {
  // The lookbehind matches no characters, so the mark stays and the space is inserted: "a?b"
  // becomes "a? b".
  static const PreProcessorRegex pp(code_points(symbols::TONE_MARKS), pattern_template("(?<={})"), " ");
  return pp.run(std::move(text));
}

std::string end_of_line_hyphen(std::string text) {
  static const PreProcessorRegex pp({"-"}, pattern_template("{}\n"), "");
  return pp.run(std::move(text));
}

std::string newline(std::string text) {
  static const PreProcessorRegex pp({"\n"}, pattern_template("{}"), " ");
  return pp.run(std::move(text));
}

std::string abbreviations(std::string text) {
  // The abbreviation is only looked at, not matched, so just the full stop goes: "Mr. Kim" becomes
  // "Mr Kim".
  static const PreProcessorRegex pp(abbreviation_args(), pattern_template(R"((?<={})(?=\.).)"), "", Regex::ignore_case);
  return pp.run(std::move(text));
}

std::string word_sub(std::string text) {
  static const PreProcessorSub pp(sub_pairs());
  return pp.run(std::move(text));
}

}  // namespace quorvane::pre_processors
