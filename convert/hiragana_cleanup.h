// From the kana reader's reading list to the hiragana text.
#pragma once

#include <string>
#include <string_view>

namespace tavelio {

struct Replacement {
  std::string_view find;
  std::string_view replace_with;
};

// The nine replacements, in the order they run. While the readings are
// still one per line, rows 1 and 2 mark the particles は and へ (a reading
// that ends in them) with an ideographic space and rows 3 to 6 shrink runs of
// "、" and "。" within one reading; row 7 joins the readings.
inline constexpr Replacement kHiraganaCleanup[] = {
    {"は\n", "は\u3000\n"}, {"へ\n", "へ\u3000\n"}, {"、、", "、"},  {"、、、", "、"}, {"。。", "。"},
    {"。。。", "。"},       {"\n", ""},             {"。", "。\u3000"}, {"を", "を\u3000"},
};

// The hiragana text of a reading list (one reading per "\n"-ended line):
// the nine replacements in one pass, with the result of applying them one
// after another (tests check the two against each other).
std::string clean_up_hiragana(std::string_view reading_list);

// The table's definition, literally: each replacement over the whole text in
// turn. Slow; the reference for clean_up_hiragana.
std::string clean_up_hiragana_row_by_row(std::string_view reading_list);

// One line: every "\n" replaced by U+3000.
std::string fold_newlines(std::string_view text);

}  // namespace tavelio
