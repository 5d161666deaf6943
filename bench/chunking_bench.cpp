// The chunking procedure on 16 MiB of Hangul, the largest text a job
// converts: sentences as the speech stage receives them (a "。" and an
// ideographic space every 21 syllables), and one run of syllables with no
// split point at all, which is cut hard. Target: at most 2 s of CPU each.
#include <benchmark/benchmark.h>

#include <string>

#include "quorvane/tts.h"

namespace {

constexpr std::size_t kBytes = 16u << 20;

std::string repeated_to_size(const std::string& unit) {
  std::string text;
  text.reserve(kBytes);
  while (text.size() + unit.size() <= kBytes) text += unit;
  return text;
}

void chunk_text(benchmark::State& state, const std::string& text) {
  std::size_t parts = 0;
  for (auto _ : state) {
    parts = quorvane::tokenize(text, quorvane::default_pre_processor_funcs(), quorvane::default_tokenizer_func()).size();
    benchmark::DoNotOptimize(parts);
  }
  state.counters["parts"] = static_cast<double>(parts);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Chunk16MiBHangulSentences(benchmark::State& state) {
  static const std::string text = repeated_to_size("가나다라마바사가나다라마바사가나다라마바사。\u3000");
  chunk_text(state, text);
}
BENCHMARK(BM_Chunk16MiBHangulSentences)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

void BM_Chunk16MiBHangulWithoutPunctuation(benchmark::State& state) {
  static const std::string text = repeated_to_size("가");
  chunk_text(state, text);
}
BENCHMARK(BM_Chunk16MiBHangulWithoutPunctuation)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

}  // namespace
