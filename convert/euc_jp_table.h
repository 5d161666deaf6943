// A reversible subset of EUC-JP, the encoding KAKASI reads and writes:
// ASCII printables and the characters of JIS X 0208 (convert/jis_x0208.h,
// the GNU C library's mapping). Half-width katakana and JIS X 0212 are left
// out: the reader widens the former and hides the latter from KAKASI.
#pragma once

#include <cstdint>
#include <string>

namespace tavelio {

class EucJpTable {
 public:
  // Built on first use from convert/jis_x0208.h; thread-safe after that.
  static const EucJpTable& instance();

  // A table of one's own; instance() is the one to use, this is for
  // measuring what setting one up costs.
  EucJpTable();

  // The two-byte EUC-JP code of a BMP character (0xA1A1..0xFEFE), or the
  // ASCII code for printable ASCII, or 0 when it has no reversible form.
  std::uint16_t encode(char32_t cp) const;
  // The character of a two-byte code, or 0 when the code is unassigned.
  char32_t decode(unsigned char b1, unsigned char b2) const;

 private:
  std::u16string to_euc_;     // indexed by BMP code point
  std::u32string from_euc_;   // indexed by (b1 - 0xA1) * 94 + (b2 - 0xA1)
};

}  // namespace tavelio
