/*
 * Tests the conversion of hiragana to hangul in two forms that must agree, hira2hangul and
 * hira2hangul_row_by_row. Hand-written pairs pin down the results, and the rows of kHangulStages
 * are each tried alone. Random texts then compare the two forms where no expected result is
 * written down.
 */
#include "convert/hira2hangul.h"

#include <gtest/gtest.h>

#include <random>

#include "convert/hangul_table.h"

namespace tavelio {
namespace {

constexpr const char* kSp = "\u3000";

struct Case {
  std::string input;
  std::string result;
  const char* shows;
};

// らん gives 라은 since no row joins ら and ん and each converts alone; らっ has a row of its own and
// gives 랏. A character that no row takes comes out unchanged.
TEST(Hira2Hangul, EdgeCasesOfTheTable) {
  const Case cases[] = {
      {std::string("わたしは") + kSp, std::string("와타시와") + kSp, "particle は before U+3000"},
      {"これは、", "코레와、", "particle は before 、"},
      {std::string("がっこうへ") + kSp, std::string("갓코우에") + kSp, "sokuon, and particle へ"},
      {std::string("はは") + kSp, std::string("하와") + kSp, "only the kana before U+3000 is a particle"},
      {"へ、", "헤、", "no particle row for へ before 、"},
      {std::string("きょうは") + kSp + "いいてんきです。" + kSp, std::string("쿄우와") + kSp + "이이텐키데스。" + kSp, "a sentence"},
      {"にほんご", "니혼고", "syllabic-n"},
      {"がんばって", "간밧테", "syllabic-n and sokuon"},
      {"じゃんけん", "잔켄", "yōon with ん"},
      {"とうきょう", "토우쿄우", "yōon"},
      {"ちょっと", "촛토", "yōon with っ"},
      {"らん", "라은", "no syllabic-n row for the ら-row"},
      {"らーめん", "라ー멘", "the long-vowel mark stays"},
      {"ぐんま", "근마", "the ぐん row"},
      {"ぴゃ", "뱌", "ぴ yōon onset"},
      {"びゃ", "퍄", "び yōon onset"},
      {"ふぁいる", "후아이루", "a small vowel becomes its own syllable"},
      {"でぃすく", "데이스쿠", "でぃ has no row"},
      {"てぃっしゅ", "티っ슈", "っ after a small vowel stays"},
      {"きぃん", "킨", "the きぃん row"},
      {"っす", "っ스", "a leading っ stays"},
      {"ふゅ", "후ゅ", "a small ゅ without a yōon row stays"},
      {"ん", "은", "a lone ん"},
      {"abc123", "abc123", "Latin letters and digits stay"},
      {"", "", "the empty text"},
      {"ゎゐゑゔゕゖゝゞゟ゛゜", "ゎゐゑゔゕゖゝゞゟ゛゜", "hiragana without a row"},
      {"カタカナ漢字 \t\n한글", "カタカナ漢字 \t\n한글", "no hiragana at all"},
      {"てぃん", "틴", "the てぃん row"},
      {"きゃっ", "캿", "yōon with っ"},
      {"らっ", "랏", "the ら-row has sokuon rows"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hira2hangul(c.input), c.result) << c.shows;
    EXPECT_EQ(hira2hangul_row_by_row(c.input), c.result) << c.shows << " (row by row)";
  }
}

// Adding or removing a row of the table means changing the count here as well.
TEST(Hira2Hangul, TableHasFiveStagesOfTheirFixedSizes) {
  EXPECT_EQ(std::size(kParticleStage), 3u);
  EXPECT_EQ(std::size(kSyllabicNStage), 100u);
  EXPECT_EQ(std::size(kSokuonStage), 103u);
  EXPECT_EQ(std::size(kKanaStage), 104u);
  EXPECT_EQ(std::size(kSmallKanaStage), 6u);
}

// A row's text goes through the whole conversion, not its own stage alone, so a row that another
// stage forestalls, or whose result is changed later, fails here.
TEST(Hira2Hangul, EveryRowAppliedAloneGivesItsReplacement) {
  for (const auto& stage : kHangulStages)
    for (const HangulRow& row : stage) EXPECT_EQ(hira2hangul(row.from), row.to) << row.from;
}

// Random texts made mostly of the characters the table cares about, so that
// rows meet, overlap and compete.
std::string random_text(std::mt19937& rng) {
  // Built on the first call and shared by the later ones.
  static const std::vector<std::string> alphabet = [] {
    std::vector<std::string> a = {"\u3000", "、", "。", "ー", "a", " ", "ゔ", "カ", "漢"};
    for (char32_t cp = 0x3041; cp <= 0x3096; ++cp) {
      std::string s;
      // U+3041 to U+3096 all take three UTF-8 bytes led by E3; U+3042, for one, becomes E3 81 82.
      s += static_cast<char>(0xE3);
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
      a.push_back(s);
    }
    // Six more copies on top of the one from the range: ん then holds 7 of the 155 entries, so rows
    // of several kana come up often.
    for (const char* frequent : {"ん", "っ", "ゃ", "ゅ", "ょ", "ぃ", "は", "へ", "て", "き"})
      for (int i = 0; i < 6; ++i) a.push_back(frequent);
    return a;
  }();
  std::uniform_int_distribution<std::size_t> length(0, 24), pick(0, alphabet.size() - 1);
  std::string text;
  for (std::size_t n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
  return text;
}

TEST(Hira2Hangul, OnePassEqualsRowByRowOnRandomTexts) {
  // A fixed seed, so that a failing text comes up again on the next run.
  std::mt19937 rng(20261216);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = random_text(rng);
    ASSERT_EQ(hira2hangul(text), hira2hangul_row_by_row(text)) << "input: " << text;
  }
}

}  // namespace
}  // namespace tavelio
