// The kana reader's two conversions around KAKASI: UTF-8 text to the EUC-JP
// bytes KAKASI reads, and KAKASI's output back to a UTF-8 reading list.
//
// KAKASI works in a JIS encoding and mangles what it cannot represent, so it
// gets only characters with a reversible one- or two-byte EUC-JP form; every
// other character (emoji, Hangul, U+00A0, U+FEFF, controls, the geta mark
// itself...) is replaced by the geta mark 〓, which KAKASI passes through
// untouched, and put back as a segment of its own afterwards. Half-width
// katakana go over as their full-width forms.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavelio {

// The placeholder 〓 in EUC-JP.
inline constexpr unsigned char kKakasiPlaceholder[2] = {0xA2, 0xAE};
// What KAKASI is told to put between segments. A folded text holds no line
// feed, and line feeds go to KAKASI as placeholders anyway.
inline constexpr char kKakasiSeparator = '\n';

struct KakasiInput {
  struct Span {
    std::size_t offset;
    std::size_t size;
  };
  std::string euc;           // for KAKASI: EUC-JP, no NUL bytes
  std::vector<Span> hidden;  // the characters behind the placeholders, in order, as bytes of the text
};

// One pass over `text` (UTF-8). Throws KanaReaderError when it is not UTF-8.
KakasiInput encode_for_kakasi(std::string_view text);

// Appends the reading list of KAKASI's output `euc` to `list`: each segment
// in UTF-8 followed by "\n", with the characters of `hidden` (bytes of
// `text`) put back in place of the placeholders, each as a segment of its
// own. With `ends`, the end of each segment in `list` (where its "\n" is) is
// appended there. Returns how many hidden characters were put back.
std::size_t append_reading_list(std::string_view euc, std::string_view text, const std::vector<KakasiInput::Span>& hidden,
                                std::string& list, std::vector<std::size_t>* ends = nullptr);

}  // namespace tavelio
