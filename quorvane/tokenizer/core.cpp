/*
 * Turns lists of literal strings into regular expressions and applies them to text. Arguments are
 * escaped, wrapped by a pattern function and compiled, either joined into one regex (RegexBuilder)
 * or one regex each (PreProcessorRegex). The pre-processors rewrite text by substitution, and the
 * Tokenizer joins the patterns of several functions into one regex and splits text on it.
 */
#include "quorvane/tokenizer/core.h"

#include <stdexcept>

#include "platform/utf8.h"

namespace quorvane {
namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// Escaping comes before `func`, so the argument stays literal while the syntax `func` adds stays
// active. Arguments "a" and "." with the template "{}x" give "ax|\.x".
std::string build_pattern(const std::vector<std::string>& args, const PatternFunc& func) {
  std::vector<std::string> alternatives;
  for (const std::string& arg : args) alternatives.push_back(func(escape(arg)));
  return join(alternatives, "|");
}

std::vector<Regex> one_regex_per_argument(const std::vector<std::string>& args, const PatternFunc& func, Regex::Flags flags) {
  std::vector<Regex> regexes;
  for (const std::string& arg : args) regexes.push_back(RegexBuilder({arg}, func, flags).regex);
  return regexes;
}

// The bare "{}" template adds nothing around the escaped search text, so each pair is a plain text
// replacement.
std::vector<PreProcessorRegex> one_per_pair(const std::vector<std::pair<std::string, std::string>>& pairs, bool ignore_case) {
  std::vector<PreProcessorRegex> out;
  for (const auto& [search, replacement] : pairs)
    out.emplace_back(std::vector<std::string>{search}, pattern_template("{}"), replacement,
                     ignore_case ? Regex::ignore_case : Regex::none);
  return out;
}

// Only the pattern text of each function's regex is used; its own flags are dropped and `flags`
// governs the whole. Where two alternatives match at the same place, the earlier function's wins.
Regex combined(const std::vector<RegexFunc>& funcs, Regex::Flags flags) {
  std::vector<std::string> patterns;
  for (const RegexFunc& f : funcs) {
    try {
      if (!f.func) throw std::invalid_argument("'" + f.name + "' is not a function");
      patterns.push_back(f.func().pattern());
    } catch (const std::exception& e) {
      throw std::invalid_argument(
          std::string("Tokenizer() expects a list of functions returning compiled regular expression objects: ") +
          e.what());
    }
  }
  // Compiled outside the try, so a RegexError for the joined pattern reaches the caller without
  // the prefix above.
  return Regex(join(patterns, "|"), flags);
}

}  // namespace

PatternFunc pattern_template(std::string_view text_with_braces) {
  const std::string text(text_with_braces);
  return [text](const std::string& escaped) {
    std::string out = text;
    const auto at = out.find("{}");
    // Only the first "{}" is filled in; a template without one comes back unchanged, whatever the
    // argument.
    if (at != std::string::npos) out.replace(at, 2, escaped);
    return out;
  };
}

// Splits by code point, so a letter followed by a combining mark becomes two strings.
std::vector<std::string> code_points(std::u32string_view text) {
  std::vector<std::string> out;
  for (char32_t cp : text) out.push_back(tavelio::encode_utf8(std::u32string(1, cp)));
  return out;
}

// `regex` is built from the members, not the moved-from parameters, so they must be declared ahead
// of it in the class.
RegexBuilder::RegexBuilder(std::vector<std::string> args, PatternFunc func, Regex::Flags f)
    : pattern_args(std::move(args)), pattern_func(std::move(func)), flags(f), regex(build_pattern(pattern_args, pattern_func), flags) {}

PreProcessorRegex::PreProcessorRegex(const std::vector<std::string>& search_args, const PatternFunc& search_func,
                                     std::string r, Regex::Flags flags)
    : repl(std::move(r)), regexes(one_regex_per_argument(search_args, search_func, flags)) {}

// Each regex works on the result of the one before, so the order of the arguments can change the
// outcome.
std::string PreProcessorRegex::run(std::string text) const {
  for (const Regex& regex : regexes) text = regex.sub(text, repl);
  return text;
}

std::string PreProcessorRegex::str() const {
  std::vector<std::string> forms;
  for (const Regex& regex : regexes) forms.push_back("(" + regex.pattern() + ", repl='" + repl + "')");
  return join(forms, ", ");
}

PreProcessorSub::PreProcessorSub(const std::vector<std::pair<std::string, std::string>>& sub_pairs, bool ignore_case)
    : pre_processors(one_per_pair(sub_pairs, ignore_case)) {}

// Pairs apply in order, each to the previous result: with a to b followed by b to c, the text "a"
// ends as "c".
std::string PreProcessorSub::run(std::string text) const {
  for (const PreProcessorRegex& pp : pre_processors) text = pp.run(std::move(text));
  return text;
}

std::string PreProcessorSub::str() const {
  std::vector<std::string> forms;
  for (const PreProcessorRegex& pp : pre_processors) forms.push_back(pp.str());
  return join(forms, ", ");
}

// `total_regex` reads `regex_funcs` and `flags`, so both must be declared before it.
Tokenizer::Tokenizer(std::vector<RegexFunc> funcs, Regex::Flags f)
    : regex_funcs(std::move(funcs)), flags(f), total_regex(combined(regex_funcs, flags)) {}

// The matched text is dropped and empty pieces stay: splitting "a,,b" on a comma gives "a", "" and
// "b".
std::vector<std::string> Tokenizer::run(std::string_view text) const { return total_regex.split(text); }

std::string Tokenizer::str() const {
  std::vector<std::string> names;
  for (const RegexFunc& f : regex_funcs) names.push_back("<function " + f.name + ">");
  return total_regex.pattern() + " from: [" + join(names, ", ") + "]";
}

}  // namespace quorvane
