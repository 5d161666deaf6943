/*
 * Expands the JIS X 0208 runs into one array per direction, so both conversions are plain lookups
 * where 0 means no mapping.
 */
#include "convert/euc_jp_table.h"

#include "convert/jis_x0208.h"

namespace tavelio {
namespace {

constexpr std::size_t kRows = 94;

}  // namespace

const EucJpTable& EucJpTable::instance() {
  static const EucJpTable table;
  return table;
}

EucJpTable::EucJpTable() : to_euc_(0x10000, u'\0'), from_euc_(kRows * kRows, U'\0') {
  for (char32_t cp = 0x20; cp < 0x7F; ++cp) to_euc_[cp] = static_cast<char16_t>(cp);
  for (const JisRun& run : kJisX0208) {
    for (std::size_t i = 0; i < run.chars.size(); ++i) {
      const std::size_t row = static_cast<std::size_t>(run.row) - 1;
      const std::size_t cell = static_cast<std::size_t>(run.first_cell) - 1 + i;
      const char16_t cp = run.chars[i];
      // Row 4, cell 2 gets code 0xA4A2 and index 3 * 94 + 1 = 283 in from_euc_.
      to_euc_[cp] = static_cast<char16_t>(((0xA1 + row) << 8) | (0xA1 + cell));
      from_euc_[row * kRows + cell] = cp;
    }
  }
}

std::uint16_t EucJpTable::encode(char32_t cp) const { return cp < to_euc_.size() ? to_euc_[cp] : 0; }

char32_t EucJpTable::decode(unsigned char b1, unsigned char b2) const {
  // Keeps the index inside the 94 by 94 cells; a byte below 0xA1 would wrap it far out of range.
  if (b1 < 0xA1 || b1 > 0xFE || b2 < 0xA1 || b2 > 0xFE) return 0;
  return from_euc_[(b1 - 0xA1) * kRows + (b2 - 0xA1)];
}

}  // namespace tavelio
