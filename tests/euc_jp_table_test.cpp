/*
 * Compares the table with glibc's iconv in both directions, over all byte pairs from 0x80 up and
 * over all code points up to U+10FFFF. glibc_decode holds the rule that both sweeps share: a code
 * counts only if it gives one character that encodes back to the same code, and everything else is
 * expected to be 0. The last test names single edge cases with their codes written out.
 */
#include "convert/euc_jp_table.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "platform/utf8.h"

namespace tavelio {
namespace {

// The GNU C library's converter, against which the written-down table is
// checked.
class Iconv {
 public:
  // iconv_open reports failure through the value (iconv_t)-1 and the constructor does not throw,
  // so valid() has to be asked before the first conversion.
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  // A copy would close the same descriptor a second time.
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  ~Iconv() {
    if (valid()) iconv_close(cd_);
  }
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::optional<std::string> operator()(std::string in) {
    // Puts the converter back into its initial state, so that an input that failed earlier cannot
    // affect this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Enough for the single characters converted here; a result that does not fit makes iconv
    // return -1 and so gives nullopt.
    char out[16];
    char* inp = in.data();
    char* outp = out;
    std::size_t inleft = in.size(), outleft = sizeof out;
    if (iconv(cd_, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1) || inleft != 0) return std::nullopt;
    return std::string(out, static_cast<std::size_t>(outp - out));
  }

 private:
  iconv_t cd_;
};

class EucJpTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(decoder.valid() && encoder.valid()) << "glibc has no EUC-JP converter"; }

  // A two-byte code's character when it decodes to one BMP character
  // beyond ASCII that encodes back to the same code; else 0.
  char32_t glibc_decode(unsigned b1, unsigned b2) {
    const std::string euc{static_cast<char>(b1), static_cast<char>(b2)};
    const auto utf8 = decoder(euc);
    if (!utf8 || !is_valid_utf8(*utf8)) return 0;
    const auto cps = decode_utf8(*utf8);
    if (cps->size() != 1 || (*cps)[0] < 0x80 || (*cps)[0] >= 0x10000) return 0;
    return encoder(*utf8) == euc ? (*cps)[0] : 0;
  }

  Iconv decoder{"UTF-8", "EUC-JP"};
  Iconv encoder{"EUC-JP", "UTF-8"};
  const EucJpTable& table = EucJpTable::instance();
};

TEST_F(EucJpTableTest, EveryTwoByteCodeDecodesAsGlibcDoes) {
  for (unsigned b1 = 0x80; b1 <= 0xFF; ++b1) {
    for (unsigned b2 = 0x80; b2 <= 0xFF; ++b2) {
      const bool in_range = b1 >= 0xA1 && b1 <= 0xFE && b2 >= 0xA1 && b2 <= 0xFE;
      // glibc also decodes pairs that start with 0x8E, the half-width katakana, but the table has
      // to give 0 for them, so glibc is asked only within 0xA1 to 0xFE.
      const char32_t expected = in_range ? glibc_decode(b1, b2) : 0;
      ASSERT_EQ(table.decode(static_cast<unsigned char>(b1), static_cast<unsigned char>(b2)), expected)
          << std::hex << b1 << ' ' << b2;
    }
  }
}

TEST_F(EucJpTableTest, EveryCodePointEncodesAsGlibcDoes) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    std::uint16_t expected = 0;
    if (cp >= 0x20 && cp < 0x7F) {
      expected = static_cast<std::uint16_t>(cp);
    } else if (cp >= 0x80 && cp < 0x10000 && (cp < 0xD800 || cp > 0xDFFF)) {
      std::string utf8;
      append_utf8(utf8, cp);
      const auto euc = encoder(utf8);
      // The size leaves out three-byte codes, and the range check below leaves out pairs led by
      // 0x8E. What remains is packed lead byte first: U+3000 is A1 A1 and becomes 0xA1A1.
      if (euc && euc->size() == 2) {
        const auto b1 = static_cast<unsigned char>((*euc)[0]), b2 = static_cast<unsigned char>((*euc)[1]);
        if (b1 >= 0xA1 && b1 <= 0xFE && b2 >= 0xA1 && b2 <= 0xFE && glibc_decode(b1, b2) == cp)
          expected = static_cast<std::uint16_t>((b1 << 8) | b2);
      }
    }
    ASSERT_EQ(table.encode(cp), expected) << "U+" << std::hex << static_cast<unsigned>(cp);
  }
}

// The edges of the subset, as a reader of the table would look for them.
TEST_F(EucJpTableTest, LeavesOutWhatKakasiIsNotGiven) {
  const struct {
    const char* what;
    char32_t cp;
    std::uint16_t code;
  } cases[] = {
      {"ideographic space, the first cell", U'\u3000', 0xA1A1},
      {"wave dash, glibc's choice for 1-33", U'\u301C', 0xA1C1},
      {"full-width tilde, the other tilde", U'\uFF5E', 0},
      {"the last kanji, 84-6", U'熙', 0xF4A6},
      {"half-width katakana (SS2 in EUC-JP)", U'ｱ', 0},
      {"a JIS X 0212 kanji (SS3 in EUC-JP)", U'丂', 0},
      {"a control character", U'\n', 0},
      {"DEL", U'\x7F', 0},
      {"beyond the BMP", U'𠮷', 0},
  };
  for (const auto& c : cases) EXPECT_EQ(table.encode(c.cp), c.code) << c.what;
}

}  // namespace
}  // namespace tavelio
