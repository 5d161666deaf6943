// What the on-device voice is given to read, and the sentences it reads one
// at a time.
#include "speech/device_speech_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tavelio {
namespace {

// A long vowel mark becomes a bare vowel syllable taken from the syllable before it, without its
// first or final consonant: 콘ーー gives 콘오오, and 퀘ー gives 퀘에. Replaced characters turn into one
// space each, not one per run or per byte, so the four in な・カ漢 leave four spaces.
TEST(DeviceSpeechTextTest, CharactersTheVoiceWouldNameAreMapped) {
  struct Case {
    const char* what;
    std::string hangul, read;
  } const cases[] = {
      {"Hangul, spaces and Japanese punctuation stay", "와타시와　갓코우에　이쿠。", "와타시와　갓코우에　이쿠。"},
      {"the long vowel mark lengthens the vowel before it", "토우쿄우타와ー에", "토우쿄우타와아에"},
      {"after a final consonant too, and twice", "콘ーー", "콘오오"},
      {"the vowel a glide ends in", "캬ー켜ー쿄ー큐ー키ー퀘ー", "캬아켜어쿄오큐우키이퀘에"},
      {"every vowel of the table", "가ー개ー갸ー걔ー거ー게ー겨ー계ー고ー과ー괘ー괴ー교ー구ー궈ー궤ー귀ー규ー그ー긔ー기ー",
       "가아개애갸아걔애거어게에겨어계에고오과아괘애괴에교오구우궈어궤에귀이규우그으긔이기이"},
      {"the half-width mark as well", "라ｰ멘", "라아멘"},
      {"a long vowel mark with no syllable before it", "ー가 。ー", " 가 。 "},
      {"kana and kanji left over become spaces", "가な・カ漢가", "가    가"},
      {"marks the voice names become spaces", "가々〆〇〻가", "가    가"},
      {"full-width letters and digits become ASCII", "ＰＣ１２３ｘ", "PC123x"},
      {"full-width signs stay", "가！？（가）", "가！？（가）"},
      {"ASCII, Latin letters and typographic marks stay", "A-z 0.5 café “가”…", "A-z 0.5 café “가”…"},
      {"a character outside every range", "가😀가", "가 가"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(device_speech_text(c.hangul), c.read) << c.what;
  // The byte FF cannot occur in UTF-8, and such input is an error rather than one more character
  // to blank out.
  EXPECT_THROW(device_speech_text("\xff"), DeviceTextError);
}

TEST(DeviceSpeechTextTest, TheTableIsInOrderAndHasNoOverlaps) {
  // The lowest code point at which the next range may start. After a range from 10 to 20 it is 21:
  // a range starting at 20 fails as an overlap, while a gap is allowed.
  std::uint32_t after = 0;
  for (const DeviceTextRange& r : kDeviceTextRanges) {
    const std::uint32_t first = r.first, last = r.last;
    EXPECT_LE(first, last) << std::hex << first;
    EXPECT_GE(first, after) << std::hex << first;
    after = last + 1;
  }
}

// Splitting shows the mapped text, not the input: なな。 turns into two spaces and a mark, holds
// nothing to read and is dropped. In "3.5 하나. 둘!셋?" the first point is followed by 5 and the ! by
// 셋, so neither ends a part.
TEST(DeviceSpeechTextTest, PartsAreWholeSentences) {
  using Parts = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string hangul;
    Parts parts;
  } const cases[] = {
      {"each sentence ends with its mark, the spaces after it start the next",
       "이쿠。　　토우쿄우에　이쿠！가나？",
       {"이쿠。", "　　토우쿄우에　이쿠！", "가나？"}},
      {"the rest without a mark is the last part", "하나。둘", {"하나。", "둘"}},
      {"a comma does not end a sentence", "하나、둘、셋。", {"하나、둘、셋。"}},
      {"ASCII marks end one only before a space or the end", "3.5 하나. 둘!셋?", {"3.5 하나.", " 둘!셋?"}},
      {"full-width marks end one anywhere", "하나．둘", {"하나．", "둘"}},
      {"marks and spaces alone are no part", "。　、。하나。　。", {"하나。"}},
      {"a mark after mapped-away kana", "なな。가", {"가"}},
      {"nothing to read", "。、　ー", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(device_speech_parts(c.hangul), c.parts) << c.what;
}

// This holds only for a text whose sentences all have something to read, since parts of marks and
// spaces alone are dropped. The joined parts are compared with the mapped text because the long
// vowel mark in the input has become 아 by then.
TEST(DeviceSpeechTextTest, PartsTogetherAreTheWholeText) {
  const std::string hangul = "슈우마츠니、카노조와　토쇼칸데261코노　후루이샤신오。　　케사、와타시와ー　킷푸오　요미마시타。　　끝";
  std::string joined;
  for (const std::string& part : device_speech_parts(hangul)) joined += part;
  EXPECT_EQ(joined, device_speech_text(hangul));
}

}  // namespace
}  // namespace tavelio
