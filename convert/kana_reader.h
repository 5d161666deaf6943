// The kana reader: Japanese text to its hiragana reading, segment by
// segment, on top of KAKASI.
//
// Characters KAKASI cannot hold (emoji, Hangul, U+00A0, U+FEFF, controls,
// the geta mark itself...) come back unchanged as segments of their own;
// half-width katakana are read as their full-width forms (kakasi_codec.h).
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

// The same segments as one reading list: each followed by "\n". What the
// job records and cleans up, without a string per segment.
std::string read_kana_list(std::string_view text);

}  // namespace tavelio
