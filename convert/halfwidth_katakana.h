// Half-width katakana (U+FF61..U+FF9F) to their full-width forms.
#pragma once

#include <string>

namespace tavelio {

// Replaces every half-width katakana, punctuation mark and sound mark by its
// full-width form, joining a kana with a following voiced (ﾞ) or
// semi-voiced (ﾟ) mark into one character where one exists (ｶﾞ → ガ).
std::u32string widen_halfwidth_katakana(std::u32string_view text);

}  // namespace tavelio
