// Strict UTF-8 decoding and encoding.
//
// "Strict" means what Unicode calls well-formed: no overlong forms, no
// surrogate code points (U+D800..U+DFFF), nothing above U+10FFFF, no
// truncated sequences. All functions are pure and may be called from any
// thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavelio {

// True when `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// The code points of `bytes`, or nothing when it is not well-formed UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view bytes);

// Appends the UTF-8 form of `cp` (which must be a Unicode scalar value).
void append_utf8(std::string& out, char32_t cp);

std::string encode_utf8(std::u32string_view text);

// Decodes one code point of well-formed UTF-8 starting at `pos` and advances
// `pos` past it. Behaviour is undefined for malformed input: validate first.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// Number of code points in well-formed UTF-8.
std::size_t count_code_points(std::string_view text);

// UTF-8 to UTF-16 (what Windows' wide functions take) and back. Both take
// any input: a malformed UTF-8 sequence or an unpaired surrogate becomes
// U+FFFD, so a name that is not text still gives a name. Well-formed text
// round-trips exactly.
std::u16string utf16_from_utf8(std::string_view bytes);
std::string utf8_from_utf16(std::u16string_view text);

}  // namespace tavelio
