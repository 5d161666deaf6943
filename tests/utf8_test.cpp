/*
 * Checks UTF-8 validation, and conversion to and from code points and UTF-16. Validation is
 * strict, whereas the UTF-16 conversions accept malformed input and put U+FFFD in its place.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace tavelio {
namespace {

struct Utf8Case {
  const char* what;
  std::string bytes;
  bool valid;
};

TEST(Utf8, StrictValidation) {
  // The limits are tested from both sides: U+10FFFF passes and the next value fails. Overlong
  // forms fail although their bits would spell a character.
  const Utf8Case cases[] = {
      {"empty", "", true},
      {"ASCII", "abc", true},
      {"kana and Hangul", "かな한글", true},
      {"emoji (4 bytes)", "\xF0\x9F\x98\x80", true},
      {"byte-order mark", "\xEF\xBB\xBF", true},
      {"largest scalar U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte NUL", "\xE0\x80\x80", false},
      {"overlong four-byte", "\xF0\x80\x80\xAF", false},
      {"surrogate U+D800", "\xED\xA0\x80", false},
      {"surrogate U+DFFF", "\xED\xBF\xBF", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lone continuation", "\x80", false},
      {"truncated", "\xE3\x81", false},
      {"Shift_JIS kana", "\x82\xA0", false},
      {"0xFF", "\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.what;
}

TEST(Utf8, RoundTripsEveryKindOfLength) {
  const std::u32string text = U"a\u00E9\u3042\U0001F600";
  const std::string bytes = encode_utf8(text);
  // Spelled out in bytes, so that matching mistakes in encoding and decoding cannot cancel out.
  // The four characters take 1, 2, 3 and 4 bytes, 10 in all, yet count as 4 code points.
  EXPECT_EQ(bytes, "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
  EXPECT_EQ(decode_utf8(bytes), text);
  EXPECT_EQ(count_code_points(bytes), 4u);
}

struct Utf16Case {
  const char* what;
  std::string utf8;
  std::u16string utf16;
};

TEST(Utf16, ConvertsBothWays) {
  const Utf16Case cases[] = {
      {"empty", "", u""},
      {"ASCII with a space", "C:\\a b", u"C:\\a b"},
      {"a folder in kanji and kana", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE3\x81\x82", u"\u65E5\u672C\u8A9E \u3042"},
      {"Hangul", "\xED\x95\x9C\xEA\xB8\x80", u"\uD55C\uAE00"},
      {"last BMP character", "\xEF\xBF\xBF", u"\uFFFF"},
      {"a pair: U+1F600", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"a pair: U+10FFFF", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.what;
    EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8) << c.what;
  }
}

TEST(Utf16, WhatIsNoTextBecomesReplacementCharacters) {
  // The literal is split because a hex escape would take the "b" as another digit.
  EXPECT_EQ(utf16_from_utf8("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(utf16_from_utf8("\xE3\x81"), u"\uFFFD\uFFFD");  // truncated: one per byte
  EXPECT_EQ(utf16_from_utf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
  const std::u16string lone_high = {u'a', 0xD83D, u'b'};
  const std::u16string lone_low = {0xDE00};
  // Low before high is no pair, so each unit is replaced by itself.
  const std::u16string reversed = {0xDE00, 0xD83D};
  EXPECT_EQ(utf8_from_utf16(lone_high), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(utf8_from_utf16(lone_low), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8_from_utf16(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tavelio
