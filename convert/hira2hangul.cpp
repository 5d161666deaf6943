#include "convert/hira2hangul.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "convert/hangul_table.h"
#include "convert/text_replace.h"

namespace tavelio {
namespace {

// Hiragana U+3040..U+309F is E3 81 80..E3 82 9F in UTF-8.
constexpr char32_t kHiraganaFirst = 0x3040;
constexpr std::size_t kHiraganaCount = 0x60;
constexpr std::size_t kHiraganaBytes = 3;  // in UTF-8

// A row as its first character's group sees it: the bytes after that
// character, at most eight, in one word with a mask of their length. Text
// ends are padded with zero bytes, which no row holds, so a row longer than
// what is left never matches.
struct RowTail {
  std::uint64_t bytes = 0;
  std::uint64_t mask = 0;
  const HangulRow* row = nullptr;
};

// The (up to) eight bytes at `pos`, zero-padded past the end.
std::uint64_t word_at(std::string_view text, std::size_t pos) {
  std::uint64_t word = 0;
  if (pos < text.size()) std::memcpy(&word, text.data() + pos, std::min<std::size_t>(8, text.size() - pos));
  return word;
}

RowTail tail_of(const HangulRow& row) {
  const std::string_view tail = row.from.substr(kHiraganaBytes);
  if (tail.size() > 8) throw std::logic_error("a Hangul table row is longer than the index allows");
  RowTail t;
  t.bytes = word_at(tail, 0);
  std::memset(&t.mask, 0xFF, tail.size());
  t.row = &row;
  return t;
}

// Rows grouped by their first character, each group in table order.
class RowIndex {
 public:
  RowIndex() {
    for (const auto& stage : kHangulStages)
      for (const HangulRow& row : stage) {
        const std::size_t s = slot(row.from, 0);
        if (s >= kHiraganaCount) throw std::logic_error("a Hangul table row does not start with hiragana");
        groups_[s].push_back(tail_of(row));
      }
  }

  // The group for the hiragana that starts at `pos`, or nullptr.
  const std::vector<RowTail>* at(std::string_view text, std::size_t pos) const {
    const std::size_t s = slot(text, pos);
    return s < kHiraganaCount && !groups_[s].empty() ? &groups_[s] : nullptr;
  }

 private:
  static std::size_t slot(std::string_view text, std::size_t pos) {
    if (pos + 3 > text.size() || static_cast<unsigned char>(text[pos]) != 0xE3) return kHiraganaCount;
    const auto b1 = static_cast<unsigned char>(text[pos + 1]);
    const auto b2 = static_cast<unsigned char>(text[pos + 2]);
    if (b1 != 0x81 && b1 != 0x82) return kHiraganaCount;
    const char32_t cp = 0x3000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
    return cp - kHiraganaFirst;
  }

  std::vector<RowTail> groups_[kHiraganaCount];
};

}  // namespace

std::string hira2hangul(std::string_view text) {
  static const RowIndex index;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const HangulRow* match = nullptr;
    if (const auto* group = index.at(text, pos)) {
      // Every row of the group starts with the character at `pos` (three
      // bytes), so only what follows it is compared, one word per row.
      const std::uint64_t next = word_at(text, pos + kHiraganaBytes);
      for (const RowTail& tail : *group) {
        if ((next & tail.mask) == tail.bytes) {
          match = tail.row;
          break;
        }
      }
    }
    if (match != nullptr) {
      out += match->to;
      pos += match->from.size();
    } else {
      out.push_back(text[pos++]);
    }
  }
  return out;
}

std::string hira2hangul_row_by_row(std::string_view text) {
  std::string current(text);
  for (const auto& stage : kHangulStages)
    for (const HangulRow& row : stage) current = replace_all(current, row.from, row.to);
  return current;
}

}  // namespace tavelio
