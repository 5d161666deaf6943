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
  EXPECT_EQ(bytes, "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
  EXPECT_EQ(decode_utf8(bytes), text);
  EXPECT_EQ(count_code_points(bytes), 4u);
}

}  // namespace
}  // namespace tavelio
