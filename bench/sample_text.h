// Japanese sample texts of a given size for the benchmarks.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace tavelio::bench {

// About `bytes` of everyday Japanese prose (kanji, kana, punctuation, line
// breaks), UTF-8.
std::string japanese_text(std::size_t bytes);
// One sentence of Japanese drawn from word lists and numbers, so that a text
// made of them does not repeat itself the way a repeated paragraph does.
std::string varied_japanese_sentence(std::mt19937& rng);
// About `bytes` of hiragana as the clean-up leaves it (particles marked).
std::string hiragana_text(std::size_t bytes);

}  // namespace tavelio::bench
