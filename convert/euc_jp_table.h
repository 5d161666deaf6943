// A reversible subset of EUC-JP: ASCII printables and the JIS X 0208
// characters whose round trip through EUC-JP gives the same code point.
#pragma once

#include <cstdint>
#include <string>

namespace tavelio {

class EucJpTable {
 public:
  // Built once from the C library's converter; thread-safe after that.
  static const EucJpTable& instance();

  // The two-byte EUC-JP code of a BMP character (0xA1A1..0xFEFE), or the
  // ASCII code for printable ASCII, or 0 when it has no reversible form.
  std::uint16_t encode(char32_t cp) const;
  // The character of a two-byte code, or 0 when the code is unassigned.
  char32_t decode(unsigned char b1, unsigned char b2) const;

 private:
  EucJpTable();
  std::u16string to_euc_;     // indexed by BMP code point
  std::u32string from_euc_;   // indexed by (b1 - 0xA1) * 94 + (b2 - 0xA1)
};

}  // namespace tavelio
