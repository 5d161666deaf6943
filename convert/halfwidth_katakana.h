// Half-width katakana (U+FF61..U+FF9F) to their full-width forms.
#pragma once

namespace tavelio {

inline bool is_halfwidth_katakana(char32_t cp) { return cp >= 0xFF61 && cp <= 0xFF9F; }

struct Widened {
  char32_t cp;     // the full-width form
  bool took_next;  // the following sound mark is joined into it
};

// The full-width form of the half-width character `cp`, given the character
// `next` that follows it (0 at the end of the text): a kana followed by a
// voiced (ﾞ) or semi-voiced (ﾟ) mark becomes one character where one exists
// (ｶﾞ → ガ). `cp` must be half-width katakana.
Widened widen_halfwidth(char32_t cp, char32_t next);

}  // namespace tavelio
