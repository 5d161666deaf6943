// The symbol sets of the chunker.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace quorvane::symbols {

inline constexpr std::array<std::string_view, 9> ABBREVIATIONS = {"dr", "jr", "mr", "mrs", "ms", "msgr", "prof", "sr", "st"};

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 1> SUB_PAIRS = {{{"M.", "Monsieur"}}};

// In their stored order: ? ! ？ ！ . , ¡ ( ) [ ] ¿ … ‥ ، ; : — 。 ， 、 ： and a line feed.
inline constexpr std::u32string_view ALL_PUNC =
    U"?!\uFF1F\uFF01.,\u00A1()[]\u00BF\u2026\u2025\u060C;:\u2014\u3002\uFF0C\u3001\uFF1A\n";

inline constexpr std::u32string_view TONE_MARKS = U"?!\uFF1F\uFF01";

inline constexpr std::u32string_view PERIOD_COMMA = U".,";

inline constexpr std::u32string_view COLON = U":";

}  // namespace quorvane::symbols
