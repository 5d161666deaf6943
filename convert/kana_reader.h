// The kana reader: Japanese text to its hiragana reading, segment by
// segment, on top of KAKASI.
//
// KAKASI works in a JIS encoding and mangles what it cannot represent, so the
// reader hands it only characters with a reversible one- or two-byte EUC-JP
// form; every other character (emoji, Hangul, U+00A0, U+FEFF, controls, the
// geta mark itself...) comes back unchanged as a segment of its own.
// Half-width katakana are read as their full-width forms.
//
// KAKASI has process-wide state: it is set up once and calls are serialised,
// so read_kana may be called from any thread.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavelio {

class KanaReaderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The segments of `text` (UTF-8, one line) in text order, each as its
// reading: kanji and katakana as hiragana, hiragana, "、" and "。" unchanged.
// Throws KanaReaderError when KAKASI cannot be set up or loses characters.
std::vector<std::string> read_kana(std::string_view text);

}  // namespace tavelio
