#include "convert/kana_reader.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>

namespace tavelio {
namespace {

std::string joined(const std::vector<std::string>& segments) {
  return std::accumulate(segments.begin(), segments.end(), std::string());
}

bool has_segment(const std::vector<std::string>& segments, std::string_view s) {
  return std::find(segments.begin(), segments.end(), s) != segments.end();
}

TEST(KanaReader, ReadsKanjiAndKatakanaAsHiraganaSegmentBySegment) {
  const auto segments = read_kana("私は東京へ行きます。カタカナ、ひらがな");
  EXPECT_EQ(joined(segments), "わたしはとうきょうへいきます。かたかな、ひらがな");
  EXPECT_TRUE(has_segment(segments, "は")) << "the particle is a segment of its own";
  EXPECT_TRUE(has_segment(segments, "へ"));
}

TEST(KanaReader, CharactersKakasiCannotHoldPassThroughAsTheirOwnSegments) {
  struct Case {
    const char* what;
    std::string odd;
  } const cases[] = {
      {"emoji", "\U0001F600"},
      {"Hangul", "한"},
      {"no-break space (hangs KAKASI's UTF-8 path)", "\u00A0"},
      {"byte-order mark", "\uFEFF"},
      {"circled digit", "\u2460"},
      {"the geta mark itself", "〓"},
      {"tab", "\t"},
      {"NUL", std::string(1, '\0')},
      {"wave dash lookalike", "\uFF5E"},
  };
  for (const auto& c : cases) {
    const std::string text = c.odd + "あ" + c.odd + c.odd + "漢字" + c.odd;
    const auto segments = read_kana(text);
    EXPECT_EQ(joined(segments), c.odd + "あ" + c.odd + c.odd + "かんじ" + c.odd) << c.what;
    EXPECT_EQ(std::count(segments.begin(), segments.end(), c.odd), 4) << c.what;
  }
}

TEST(KanaReader, HalfWidthKatakanaReadLikeFullWidth) {
  EXPECT_EQ(joined(read_kana("ｶﾞｯｺｳﾊﾟﾝﾌｧｲﾙ､ｵﾘﾝ｡")), "がっこうぱんふぁいる、おりん。");
}

TEST(KanaReader, AsciiAndIdeographicSpacesSurvive) {
  EXPECT_EQ(joined(read_kana("a  b\u3000\u3000c ")), "a  b\u3000\u3000c ");
  EXPECT_TRUE(read_kana("").empty());
}

TEST(KanaReader, CallsFromSeveralThreadsAreSerialised) {
  std::vector<std::thread> threads;
  std::vector<std::string> results(4);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      for (int n = 0; n < 20; ++n) results[i] = joined(read_kana("今日は良い天気です。"));
    });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, results[0]);
  EXPECT_EQ(results[0].find("天"), std::string::npos);
}

}  // namespace
}  // namespace tavelio
