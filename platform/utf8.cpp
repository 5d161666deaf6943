/*
 * Converts between UTF-8, code points and UTF-16. sequence_length is the one judge of
 * well-formedness: is_valid_utf8 and utf16_from_utf8 ask it first, and next_code_point then
 * decodes without checks of its own. append_utf8 is the matching encoder, shared by encode_utf8
 * and utf8_from_utf16. Strict decoding gives up on the first malformed sequence, while the UTF-16
 * conversions put U+FFFD in its place and go on.
 */
#include "platform/utf8.h"

namespace tavelio {
namespace {

// Length of the well-formed sequence starting at `pos`, 0 when malformed.
// Follows Table 3-7 of the Unicode Standard (well-formed byte sequences).
std::size_t sequence_length(std::string_view s, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  const std::size_t left = s.size() - pos;
  const auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return byte(pos + i) >= lo && byte(pos + i) <= hi;
  };
  if (b0 < 0x80) return 1;
  // C0 and C1 are left out because they could only start overlong forms of ASCII. The length is
  // tested before cont(), which does not check bounds.
  if (b0 >= 0xC2 && b0 <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left < 3) return 0;
    const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
    const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;  // no surrogates
    return cont(1, lo, hi) && cont(2) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left < 4) return 0;
    const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;  // no overlong forms
    const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
  }
  // A stray continuation byte (80..BF), C0, C1 or F5..FF cannot start a sequence.
  return 0;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t n = sequence_length(bytes, pos);
    if (n == 0) return false;
    pos += n;
  }
  return true;
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[pos + i])); };
  char32_t cp;
  if (b(0) < 0x80) {
    cp = b(0);
    pos += 1;
  } else if (b(0) < 0xE0) {
    // The lead byte gives the high bits and each continuation byte six more: C3 A9 is (0x03 << 6)
    // | 0x29 = U+00E9.
    cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    pos += 2;
  } else if (b(0) < 0xF0) {
    cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    pos += 3;
  } else {
    cp = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    pos += 4;
  }
  return cp;
}

std::optional<std::u32string> decode_utf8(std::string_view bytes) {
  if (!is_valid_utf8(bytes)) return std::nullopt;
  std::u32string out;
  // A code point takes at least one byte, so the byte count is always enough.
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) out.push_back(next_code_point(bytes, pos));
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC: the top four bits, then two groups of six.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (char32_t cp : text) append_utf8(out, cp);
  return out;
}

std::size_t count_code_points(std::string_view text) {
  std::size_t n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx), so C3 A9 adds one.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::u16string utf16_from_utf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (sequence_length(bytes, pos) == 0) {
      out.push_back(u'\uFFFD');
      // Skips a single byte, so that good text right after a broken sequence survives: E2 82
      // followed by "a" gives two U+FFFD and then "a".
      ++pos;
      continue;
    }
    const char32_t cp = next_code_point(bytes, pos);
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // Above U+FFFF the value less 0x10000 has 20 bits, ten for each surrogate: U+1F600 leaves
      // 0xF600, which gives D83D and DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::string utf8_from_utf16(std::u16string_view text) {
  const auto is_high = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
  const auto is_low = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
  std::string out;
  // Enough for any input: a lone unit needs at most three bytes, and a surrogate pair four for its
  // two units.
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (is_high(u) && i + 1 < text.size() && is_low(text[i + 1])) {
      // Undoes the split above and consumes the low surrogate through ++i: D83D DE00 gives 0x10000
      // + 0xF400 + 0x200 = U+1F600.
      append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else {
      append_utf8(out, is_high(u) || is_low(u) ? U'\uFFFD' : static_cast<char32_t>(u));
    }
  }
  return out;
}

}  // namespace tavelio
