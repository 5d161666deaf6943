// What the on-device voice reads of a Hangul text, and the parts it reads it
// in.
//
// espeak-ng's Korean voice reads Hangul, ASCII and most punctuation well,
// but a character it has no reading for (a kana, a kanji, "・", a
// full-width letter) is named aloud, "Japanese letter" or a code number,
// and makes the neighbouring syllables spelled out letter by letter. The
// Hangul text keeps such characters where the transliteration has no Hangul
// for them; above all "ー", the long vowel mark of katakana words. So the
// text is first mapped by a table (kDeviceTextRanges): the long vowel mark
// becomes the vowel it lengthens (타와ー → 타와아), a full-width letter or
// digit its ASCII twin, and every character the voice would name a space.
//
// The parts are whole sentences, each ending with its own mark: spoken one
// at a time with a sentence pause at its end, they sound exactly as the
// whole text spoken at once (cutting at commas, as the online voices' parts
// are cut, puts a full stop's pause at every comma).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavelio {

enum class DeviceTextAction {
  keep,        // read as it is
  long_vowel,  // the vowel the syllable before it ends in, as a syllable of its own
  ascii,       // full-width letter or digit: its ASCII twin
  space,       // named aloud by the voice: a space in its place
};

struct DeviceTextRange {
  char32_t first, last;
  DeviceTextAction action;
};

// Ranges in increasing order; a code point in none of them becomes a space.
inline constexpr DeviceTextRange kDeviceTextRanges[] = {
    {U'\t', U'\r', DeviceTextAction::keep},
    {U' ', U'~', DeviceTextAction::keep},                      // ASCII
    {U'\u00A0', U'\u024F', DeviceTextAction::keep},            // Latin letters and signs: read in English
    {U'\u1100', U'\u11FF', DeviceTextAction::keep},            // Hangul jamo
    {U'\u2000', U'\u206F', DeviceTextAction::keep},            // general punctuation
    {U'\u3000', U'\u3004', DeviceTextAction::keep},            // 　、。〃〄
    {U'\u3005', U'\u3007', DeviceTextAction::space},           // 々〆〇
    {U'\u3008', U'\u3020', DeviceTextAction::keep},            // brackets, 〒, 〜
    {U'\u3021', U'\u3029', DeviceTextAction::space},           // Hangzhou numerals
    {U'\u302A', U'\u3030', DeviceTextAction::keep},            // tone marks, 〰
    {U'\u3031', U'\u3035', DeviceTextAction::space},           // kana repeat marks
    {U'\u3036', U'\u3037', DeviceTextAction::keep},
    {U'\u3038', U'\u303C', DeviceTextAction::space},
    {U'\u303D', U'\u303F', DeviceTextAction::keep},
    {U'\u30FC', U'\u30FC', DeviceTextAction::long_vowel},      // ー
    {U'\u3130', U'\u318F', DeviceTextAction::keep},            // Hangul compatibility jamo
    {U'\uA960', U'\uA97F', DeviceTextAction::keep},            // Hangul jamo extended
    {U'\uAC00', U'\uD7A3', DeviceTextAction::keep},            // Hangul syllables
    {U'\uD7B0', U'\uD7FF', DeviceTextAction::keep},            // Hangul jamo extended
    {U'\uFF01', U'\uFF0F', DeviceTextAction::keep},            // full-width signs: ！＂＃ to ／
    {U'\uFF10', U'\uFF19', DeviceTextAction::ascii},           // ０ to ９
    {U'\uFF1A', U'\uFF20', DeviceTextAction::keep},            // ：to ＠
    {U'\uFF21', U'\uFF3A', DeviceTextAction::ascii},           // Ａ to Ｚ
    {U'\uFF3B', U'\uFF40', DeviceTextAction::keep},            // ［ to ｀
    {U'\uFF41', U'\uFF5A', DeviceTextAction::ascii},           // ａ to ｚ
    {U'\uFF5B', U'\uFF65', DeviceTextAction::keep},            // ｛ to ･, half-width brackets and punctuation
    {U'\uFF70', U'\uFF70', DeviceTextAction::long_vowel},      // ｰ
};

class DeviceTextError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// `hangul` mapped by kDeviceTextRanges. Throws DeviceTextError when it is
// not UTF-8. Pure; any thread.
std::string device_speech_text(std::string_view hangul);

// The sentences of device_speech_text(hangul), in order: each ends after
// "。", "．", "！" or "？" (after ".", "!" or "?" when a space or the end
// follows, so that "3.5" stays whole); the rest of the text is the last.
// A sentence with nothing to read (spaces and marks alone) is left out, so
// a text with nothing to read has none. Throws as device_speech_text.
std::vector<std::string> device_speech_parts(std::string_view hangul);

}  // namespace tavelio
