/*
 * Checks the encoder and decoder around KAKASI apart, then the whole reading path through
 * read_kana. The encoder is held against EUC-JP bytes from iconv, the decoder against a plain
 * reference built here as a vector of segments. Placeholders tie the two halves together:
 * encode_for_kakasi writes 〓 for a character it cannot pass on and records its span, and
 * append_reading_list puts the original text back in the same order. The random texts come from
 * fixed seeds, so a failure repeats on the next run.
 */
#include "convert/kana_reader.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <deque>
#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>

#include "convert/euc_jp_table.h"
#include "convert/halfwidth_katakana.h"
#include "convert/kakasi_codec.h"
#include "platform/utf8.h"

namespace tavelio {
namespace {

std::string joined(const std::vector<std::string>& segments) {
  return std::accumulate(segments.begin(), segments.end(), std::string());
}

bool has_segment(const std::vector<std::string>& segments, std::string_view s) {
  return std::find(segments.begin(), segments.end(), s) != segments.end();
}

// What KAKASI gets for a text, written down: the text in full-width form
// with 〓 for each character it cannot hold, and those characters in order.
// The bytes come from the GNU C library's EUC-JP converter, not from ours.
struct EncodingCase {
  std::string text;
  std::string as_kakasi_reads_it;  // UTF-8, for iconv
  std::vector<std::string> hidden;
};

const EncodingCase kEncodingCases[] = {
    {"", "", {}},
    {"a Z9", "a Z9", {}},
    {"漢字とかなカナ、。", "漢字とかなカナ、。", {}},
    {"ｶﾞｯｺｳﾊﾟﾝ", "ガッコウパン", {}},
    // Every half-width character on its own, then every kana that joins a
    // sound mark, then sound marks that join nothing.
    {"｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ",
     "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜", {}},
    {"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞｳﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ",
     "ガギグゲゴザジズゼゾダヂヅデドバビブベボヴパピプペポ", {}},
    {"ﾞﾟｶﾟﾊﾞﾟｱﾞﾅﾟｰﾞ", "゛゜カ゜バ゜ア゛ナ゜ー゛", {}},
    {"〓\n\t\r" + std::string(1, '\0'), "〓〓〓〓〓", {"〓", "\n", "\t", "\r", std::string(1, '\0')}},
    {"\U0001F600한\u00A0\uFEFF\uFF5E\u2460", "〓〓〓〓〓〓", {"\U0001F600", "한", "\u00A0", "\uFEFF", "\uFF5E", "\u2460"}},
    // Cyrillic is in JIS X 0208; é is not.
    {"あ\u00E9ア\u0430", "あ〓ア\u0430", {"\u00E9"}},
};

// `utf8` in EUC-JP, by the GNU C library.
std::string iconv_euc_jp(std::string utf8) {
  const iconv_t cd = iconv_open("EUC-JP", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no EUC-JP converter");
  // iconv writes into a buffer of fixed size, so it is made large enough beforehand: a kana takes
  // three bytes in UTF-8 and two in EUC-JP. The extra byte keeps the buffer from being empty for
  // an empty text. iconv counts out_left down as it writes, and the resize below cuts off what was
  // not used.
  std::string out(utf8.size() * 2 + 1, '\0');
  char* in = utf8.data();
  char* at = out.data();
  std::size_t in_left = utf8.size(), out_left = out.size();
  const std::size_t done = iconv(cd, &in, &in_left, &at, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv cannot convert " + utf8);
  out.resize(out.size() - out_left);
  return out;
}

// A line feed ends a segment, and runs of them leave no empty segments. The deque is taken by
// value because each placeholder uses up its front entry. For the bytes A4 A2 0A A2 AE with "é"
// hidden, the result is "あ" and "é".
std::vector<std::string> reference_decode(std::string_view euc, std::deque<std::string> hidden) {
  const EucJpTable& table = EucJpTable::instance();
  std::vector<std::string> segments;
  std::string current;
  const auto finish = [&] {
    if (!current.empty()) segments.push_back(std::move(current));
    // A moved-from string has an unspecified value, so it is emptied before the next segment is
    // gathered.
    current.clear();
  };
  for (std::size_t i = 0; i < euc.size(); ++i) {
    const auto b = static_cast<unsigned char>(euc[i]);
    if (b == '\n') {
      finish();
    } else if (b < 0x80) {
      current.push_back(static_cast<char>(b));
    } else if (i + 1 < euc.size()) {
      // Steps on to the second byte of the pair. A lead byte at the very end does not get here and
      // leaves nothing in the segments.
      const auto b2 = static_cast<unsigned char>(euc[++i]);
      // The pair A2 AE stands for a hidden character only while some are left. After that it is
      // decoded through the table like other pairs.
      if (b == 0xA2 && b2 == 0xAE && !hidden.empty()) {
        finish();
        segments.push_back(std::move(hidden.front()));
        hidden.pop_front();
      } else {
        const char32_t cp = table.decode(b, b2);
        append_utf8(current, cp != 0 ? cp : U'\uFFFD');
      }
    }
  }
  finish();
  return segments;
}

std::string as_list(const std::vector<std::string>& segments) {
  std::string list;
  for (const std::string& s : segments) list += s + "\n";
  return list;
}

// Texts for the codec: fixed cases, every half-width character with and
// without a following sound mark, and random mixes of awkward characters.
std::vector<std::string> codec_texts() {
  std::vector<std::string> texts = {
      "", "a", "漢字とかなカナ、。", "ｶﾞｯｺｳﾊﾟﾝ", "ﾞﾟｶﾟﾊﾞﾟｳﾞﾜﾞ", "ｶ", "〓\n\t\r" + std::string(1, '\0'), "\U0001F600한\u00A0\uFEFF\uFF5E",
  };
  std::string every_halfwidth;
  // Each character appears alone, before ﾞ, before ﾟ and before an a. The closing a matters when
  // the range reaches the sound marks themselves: it keeps them from joining the kana of the group
  // before.
  for (char32_t cp = 0xFF61; cp <= 0xFF9F; ++cp)
    for (char32_t next : {U'\0', U'\uFF9E', U'\uFF9F', U'a'})
      every_halfwidth += encode_utf8(next == 0 ? std::u32string{cp} : std::u32string{cp, next});
  texts.push_back(every_halfwidth);
  const std::u32string alphabet = U"あア亜漢ｶﾊｳｱｯﾞﾟ｡､ \u3000\n\t\x01aZ9〓\U0001F600한\u00A0\uFEFF\u2460\uFF5E\u00E9\u0430";
  // The sequence of mt19937 is fixed by the C++ standard, and plain % keeps it so; the standard
  // distributions may differ between libraries. Lengths run from 0 to 39, so empty texts can occur
  // too.
  std::mt19937 rng(2024);
  for (int n = 0; n < 300; ++n) {
    std::u32string random;
    for (std::size_t len = rng() % 40; len > 0; --len) random += alphabet[rng() % alphabet.size()];
    texts.push_back(encode_utf8(random));
  }
  return texts;
}

void expect_encoding(const std::string& text, const std::string& as_kakasi_reads_it, const std::vector<std::string>& hidden) {
  const KakasiInput in = encode_for_kakasi(text);
  EXPECT_EQ(in.euc, iconv_euc_jp(as_kakasi_reads_it)) << text;
  std::vector<std::string> hidden_texts;
  // The spans are byte offsets and sizes in the original UTF-8 text, not in the EUC-JP output.
  for (const auto& span : in.hidden) hidden_texts.push_back(text.substr(span.offset, span.size));
  EXPECT_EQ(hidden_texts, hidden) << text;
}

TEST(KakasiCodec, EncodesAsWrittenDown) {
  // Pins the iconv reference itself to bytes written by hand, among them A2 AE for 〓, before the
  // cases rely on it.
  EXPECT_EQ(iconv_euc_jp("ガッコウパン〓"), "\xA5\xAC\xA5\xC3\xA5\xB3\xA5\xA6\xA5\xD1\xA5\xF3\xA2\xAE");
  for (const EncodingCase& c : kEncodingCases) expect_encoding(c.text, c.as_kakasi_reads_it, c.hidden);
  // FF occurs nowhere in UTF-8, and E3 81 is a three-byte sequence cut short. Both have to throw
  // rather than turn into a placeholder.
  EXPECT_THROW(encode_for_kakasi("ok\xFF"), KanaReaderError);
  EXPECT_THROW(encode_for_kakasi("\xE3\x81"), KanaReaderError);
}

// Random mixes of the written-down cases encode as the cases one after
// another: nothing carries over from one character to the next but a
// sound mark, so no case that starts with one follows a half-width kana.
TEST(KakasiCodec, MixesEncodeAsTheirPartsInTurn) {
  std::mt19937 rng(2024);
  for (int n = 0; n < 300; ++n) {
    std::string text, as_read;
    std::vector<std::string> hidden;
    bool after_halfwidth = false;
    for (std::size_t parts = rng() % 6; parts > 0; --parts) {
      const EncodingCase& c = kEncodingCases[rng() % std::size(kEncodingCases)];
      // A skipped case still uses up one of the parts, so the loop ends even if the same case is
      // drawn again.
      if (after_halfwidth && (c.text.starts_with("ﾞ") || c.text.starts_with("ﾟ"))) continue;
      text += c.text;
      as_read += c.as_kakasi_reads_it;
      hidden.insert(hidden.end(), c.hidden.begin(), c.hidden.end());
      // An empty case leaves the flag as it was, since the next case then still touches the
      // earlier kana.
      if (!c.text.empty()) {
        const std::u32string wide = *decode_utf8(c.text);
        after_halfwidth = is_halfwidth_katakana(wide.back());
      }
    }
    expect_encoding(text, as_read, hidden);
  }
}

TEST(KakasiCodec, DecodesAsTheSegmentVectorReference) {
  std::mt19937 rng(7);
  for (const std::string& text : codec_texts()) {
    const KakasiInput in = encode_for_kakasi(text);
    std::deque<std::string> hidden;
    for (const auto& span : in.hidden) hidden.push_back(text.substr(span.offset, span.size));
    // KAKASI's output as it may look: separators between characters, runs
    // of them, placeholders beyond the hidden ones, unassigned codes and a
    // lone lead byte at the end.
    std::string out;
    for (std::size_t i = 0; i < in.euc.size();) {
      const std::size_t n = static_cast<unsigned char>(in.euc[i]) < 0x80 ? 1 : 2;
      out.append(in.euc, i, n);
      i += n;
      // Draws of 5, 6 and 7 give one, two and three line feeds, and 0 to 4 give none. The count
      // stops at 4, so the unsigned value cannot wrap.
      for (unsigned r = rng() % 8; r >= 5; --r) out += '\n';
    }
    if (rng() % 2) out += "\xA2\xAE";
    if (rng() % 3 == 0) out += "\xA9\xA1";
    // The lone lead byte has to be added last, or it would pair up with the byte after it.
    if (rng() % 3 == 0) out += "\xA4";
    // Text already in the list shows that the decoder appends to it and that the ends are offsets
    // into the whole list.
    std::string list = "before\n";
    std::vector<std::size_t> ends;
    const std::size_t put_back = append_reading_list(out, text, in.hidden, list, &ends);
    const std::vector<std::string> expected = reference_decode(out, hidden);
    EXPECT_EQ(list, "before\n" + as_list(expected)) << text;
    EXPECT_EQ(put_back, in.hidden.size()) << text;
    // Has to stop the test on a mismatch, as the loop below uses one index for both vectors.
    ASSERT_EQ(ends.size(), expected.size()) << text;
    // Seven bytes is the length of "before\n". Each end is the position of the line feed after a
    // segment, so a first segment "あ" runs from 7 to 10 and the next starts at 11. Splitting at
    // line feeds would not do, because a hidden line feed is a segment itself.
    std::size_t start = 7;
    for (std::size_t k = 0; k < ends.size(); ++k) {
      EXPECT_EQ(list.substr(start, ends[k] - start), expected[k]) << text;
      start = ends[k] + 1;
    }
  }
}

TEST(KanaReader, ReadingListIsTheSegmentsEachEndedByALineFeed) {
  for (const std::string text : {"私は東京へ行きます。", "改行\nの\n\nある\r文", "\U0001F600ｶﾞｯｺｳ〓", ""})
    EXPECT_EQ(read_kana_list(text), as_list(read_kana(text))) << text;
}

TEST(KanaReader, ReadsKanjiAndKatakanaAsHiraganaSegmentBySegment) {
  const auto segments = read_kana("私は東京へ行きます。カタカナ、ひらがな");
  // The joined text says nothing about where segments are split; the checks below pin that for the
  // two particles only.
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
    // The odd character stands at the start, twice in a row in the middle, and at the end. The
    // count of 4 below fails if the neighbouring pair is merged into one segment.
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
  // Sized before the threads start, so each thread writes only to its own element and the vector
  // never moves. The results are read after every thread has joined.
  std::vector<std::string> results(4);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      for (int n = 0; n < 20; ++n) results[i] = joined(read_kana("今日は良い天気です。"));
    });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, results[0]);
  // Four equal results could also be four unconverted texts, so the kanji must be gone.
  EXPECT_EQ(results[0].find("天"), std::string::npos);
}

}  // namespace
}  // namespace tavelio
