// hira2hangul on 1 MB of hiragana. Target: at least 50 MB/s.
#include <benchmark/benchmark.h>

#include "bench/sample_text.h"
#include "convert/hira2hangul.h"

namespace {

void BM_Hira2Hangul_1MB(benchmark::State& state) {
  const std::string text = tavelio::bench::hiragana_text(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(tavelio::hira2hangul(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Hira2Hangul_1MB)->Unit(benchmark::kMillisecond);

}  // namespace
