#include "convert/halfwidth_katakana.h"

#include <string_view>

namespace tavelio {
namespace {

constexpr char32_t kFirst = 0xFF61;
constexpr char32_t kVoicedMark = 0xFF9E;
constexpr char32_t kSemiVoicedMark = 0xFF9F;

// U+FF61..U+FF9F in order.
constexpr std::u32string_view kFullWidth =
    U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";

char32_t voiced(char32_t kana) {
  if (kana == U'ウ') return U'ヴ';
  // カ..ト (except the small ッ) and ハ..ホ take the voiced mark one code point on.
  if ((kana >= U'カ' && kana <= U'ト' && kana != U'ッ') || (kana >= U'ハ' && kana <= U'ホ' && (kana - U'ハ') % 3 == 0))
    return kana + 1;
  return 0;
}

char32_t semi_voiced(char32_t kana) {
  return kana >= U'ハ' && kana <= U'ホ' && (kana - U'ハ') % 3 == 0 ? kana + 2 : 0;
}

}  // namespace

Widened widen_halfwidth(char32_t cp, char32_t next) {
  const char32_t wide = kFullWidth[cp - kFirst];
  const char32_t joined = next == kVoicedMark ? voiced(wide) : next == kSemiVoicedMark ? semi_voiced(wide) : 0;
  return joined != 0 ? Widened{joined, true} : Widened{wide, false};
}

}  // namespace tavelio
