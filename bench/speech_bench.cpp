// A ten-part text spoken by the Naver client against the loopback test
// server, which waits 50 ms before each answer: the floor is ten delays,
// 500 ms; the rest is TLS, HTTP and our own work. One connection serves
// all parts.
#include <benchmark/benchmark.h>

#include <sstream>

#include "quorvane/tts.h"
#include "tests/support/tts_server.h"

namespace {

std::string ten_part_text() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "이것은 " + std::to_string(i) + "번째 문장입니다。";
  return text;  // 150 characters: split at each 。
}

void BM_NaverTenParts_50msServerDelay(benchmark::State& state) {
  tavelio::test::TtsServer server(R"({"delay_ms": 50})");
  server.apply_env();
  const quorvane::Quorvane client(ten_part_text());
  if (client._tokenize(client.text).size() != 10) state.SkipWithError("the text does not make ten parts");
  for (auto _ : state) {
    std::ostringstream out;
    client.write_to_fp(out);
    benchmark::DoNotOptimize(out.str());
  }
}
BENCHMARK(BM_NaverTenParts_50msServerDelay)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
