/*
 * Tests the step that joins a list of readings, one a line, into running hiragana. A newline tells
 * where a reading ends: it decides whether は or へ counts as a particle and gets U+3000, and then
 * disappears from the result. clean_up_hiragana and its row-by-row form must give the same text.
 */
#include "convert/hiragana_cleanup.h"

#include <gtest/gtest.h>

#include "tests/support/recording_pane.h"

namespace tavelio {
namespace {

using test::repeat;

// The counts agree with pairs shrinking to one mark first and triples after that: 7 → 4 → 2, but 5
// → 3 → 1.
TEST(HiraganaCleanup, Examples) {
  struct Case {
    std::string reading_list;
    std::string hiragana;
    const char* shows;
  } const cases[] = {
      {"わたし\nは\nがっこう\nへ\nいく\n", "わたしは\u3000がっこうへ\u3000いく", "particles marked"},
      {"こんにちは\n", "こんにちは\u3000", "a reading that ends in は counts as a particle"},
      {"はな\n", "はな", "は inside a reading is no particle"},
      {"を\nたべる\n", "を\u3000たべる", "を gets U+3000"},
      {"おわり。\n", "おわり。\u3000", "。 gets U+3000"},
      {"、、\n", "、", "2 → 1"},
      {"、、、\n", "、、", "3 → 2 (pairs first)"},
      {repeat("、", 4) + "\n", "、、", "4 → 2"},
      {repeat("、", 5) + "\n", "、", "5 → 1"},
      {repeat("、", 6) + "\n", "、", "6 → 1"},
      {repeat("、", 7) + "\n", "、、", "7 → 2"},
      {repeat("。", 3) + "\n", "。\u3000。\u3000", "3 。 → 2, each with U+3000"},
      {"、\n、\n", "、、", "marks of two readings are not merged"},
      {"", "", "empty"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clean_up_hiragana(c.reading_list), c.hiragana) << c.shows;
    EXPECT_EQ(clean_up_hiragana_row_by_row(c.reading_list), c.hiragana) << c.shows << " (row by row)";
  }
}

// Breaks are neither merged nor trimmed: two in a row give two spaces, and one at the end gives a
// space too.
TEST(HiraganaCleanup, FoldingTurnsEveryBreakIntoAnIdeographicSpace) {
  EXPECT_EQ(fold_newlines("a\nb\nc"), "a\u3000b\u3000c");
  EXPECT_EQ(fold_newlines("a\n"), "a\u3000");
  EXPECT_EQ(fold_newlines("a\n\nb"), "a\u3000\u3000b");
}

}  // namespace
}  // namespace tavelio

#include <random>

namespace tavelio {
namespace {

TEST(HiraganaCleanup, OnePassEqualsRowByRowOnRandomTexts) {
  // Entries repeat to make runs likely: 、 and 。 hold three of the 14 places each, the newline two.
  const std::vector<std::string> alphabet = {"は", "へ", "\n", "\n", "、", "、", "、", "。", "。", "。", "を", "あ", "\u3000", "a"};
  std::mt19937 rng(316);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 30);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::size_t n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    ASSERT_EQ(clean_up_hiragana(text), clean_up_hiragana_row_by_row(text)) << "input: " << text;
  }
}

}  // namespace
}  // namespace tavelio
