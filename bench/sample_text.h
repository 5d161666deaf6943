// Japanese sample texts of a given size for the benchmarks.
#pragma once

#include <cstddef>
#include <string>

namespace tavelio::bench {

// About `bytes` of everyday Japanese prose (kanji, kana, punctuation, line
// breaks), UTF-8.
std::string japanese_text(std::size_t bytes);
// About `bytes` of hiragana as the clean-up leaves it (particles marked).
std::string hiragana_text(std::size_t bytes);

}  // namespace tavelio::bench
