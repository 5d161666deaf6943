#include "speech/device_speech_text.h"

#include <algorithm>
#include <optional>

#include "platform/utf8.h"

namespace tavelio {
namespace {

constexpr char32_t kFirstSyllable = U'\uAC00', kLastSyllable = U'\uD7A3';
// A syllable is 가 + (initial × 21 + vowel) × 28 + final; ㅇ, the silent
// initial, is number 11.
constexpr char32_t kVowels = 21, kFinals = 28, kSilentInitial = 11;

// The vowel a long vowel mark lengthens, by the number of the syllable's
// vowel: the sound the vowel ends in, without its glide (ㅘ "wa" ends in ㅏ,
// ㅛ "yo" in ㅗ).
constexpr char32_t kLastSound[kVowels] = {
    //  ㅏ ㅐ ㅑ ㅒ ㅓ ㅔ ㅕ ㅖ ㅗ ㅘ ㅙ ㅚ ㅛ ㅜ  ㅝ ㅞ ㅟ  ㅠ  ㅡ  ㅢ  ㅣ
    0, 1, 0, 1, 4, 5, 4, 5, 8, 0, 1, 5, 8, 13, 4, 5, 20, 13, 18, 20, 20,
};

bool is_syllable(char32_t c) { return c >= kFirstSyllable && c <= kLastSyllable; }

// The vowel that `syllable` ends in, as a syllable of its own with the
// silent initial: 와 → 아, 쿄 → 오.
char32_t its_vowel(char32_t syllable) {
  const char32_t vowel = kLastSound[(syllable - kFirstSyllable) / kFinals % kVowels];
  return kFirstSyllable + (kSilentInitial * kVowels + vowel) * kFinals;
}

DeviceTextAction action_for(char32_t c) {
  const auto* end = std::end(kDeviceTextRanges);
  const auto* range = std::lower_bound(std::begin(kDeviceTextRanges), end, c,
                                       [](const DeviceTextRange& r, char32_t cp) { return r.last < cp; });
  return range != end && range->first <= c ? range->action : DeviceTextAction::space;
}

char32_t mapped(char32_t c, char32_t before) {
  switch (action_for(c)) {
    case DeviceTextAction::keep:
      return c;
    case DeviceTextAction::long_vowel:
      return is_syllable(before) ? its_vowel(before) : U' ';
    case DeviceTextAction::ascii:
      return c - 0xFEE0;
    case DeviceTextAction::space:
      break;
  }
  return U' ';
}

bool ends_sentence(char32_t c, std::optional<char32_t> next) {
  switch (c) {
    case U'。':
    case U'．':
    case U'！':
    case U'？':
      return true;
    case U'.':
    case U'!':
    case U'?':
      return !next || *next == U' ' || *next == U'\u3000' || (*next >= U'\t' && *next <= U'\r');
    default:
      return false;
  }
}

// Whether the voice reads anything of `part`: a letter or a digit.
bool has_reading(std::u32string_view part) {
  return std::any_of(part.begin(), part.end(), [](char32_t c) {
    return is_syllable(c) || (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= U'\u00C0' && c <= U'\u024F' && c != U'\u00D7' && c != U'\u00F7') || (c >= U'\u1100' && c <= U'\u11FF') ||
           (c >= U'\u3131' && c <= U'\u318E') || (c >= U'\uA960' && c <= U'\uA97F') || (c >= U'\uD7B0' && c <= U'\uD7FF');
  });
}

std::u32string mapped_text(std::string_view hangul) {
  std::optional<std::u32string> text = decode_utf8(hangul);
  if (!text) throw DeviceTextError("the text for the device voice is not UTF-8");
  char32_t before = 0;
  for (char32_t& c : *text) before = c = mapped(c, before);
  return *text;
}

}  // namespace

std::string device_speech_text(std::string_view hangul) { return encode_utf8(mapped_text(hangul)); }

std::vector<std::string> device_speech_parts(std::string_view hangul) {
  const std::u32string text = mapped_text(hangul);
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::optional<char32_t> next = i + 1 < text.size() ? std::optional(text[i + 1]) : std::nullopt;
    if (next && !ends_sentence(text[i], next)) continue;
    const std::u32string_view part = std::u32string_view(text).substr(start, i + 1 - start);
    if (has_reading(part)) parts.push_back(encode_utf8(part));
    start = i + 1;
  }
  return parts;
}

}  // namespace tavelio
