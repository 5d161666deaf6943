// Setting up the EUC-JP table, which the first kana reading of a run pays
// for.
#include <benchmark/benchmark.h>

#include "convert/euc_jp_table.h"

namespace {

void BM_EucJpTableSetUp(benchmark::State& state) {
  for (auto _ : state) {
    tavelio::EucJpTable table;
    benchmark::DoNotOptimize(table.encode(U'あ'));
  }
}
BENCHMARK(BM_EucJpTableSetUp)->Unit(benchmark::kMicrosecond);

}  // namespace
