// A 300-part text spoken by the Naver client against the loopback test
// server, which waits 50 ms before each answer: first with an empty speech
// part cache, with 1, 4 and 8 requests in flight (the sequential floor is
// 300 delays, 15 s; "of_floor" is the time over it, target at most 0.3
// with 4), then again after one sentence changed, when only that
// sentence's part is fetched and the other 299 come from the cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "speech/speech_part_fetcher.h"
#include "quorvane/tts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tts_server.h"

namespace {

constexpr int kParts = 300;

// `changed` (if not negative) names the sentence that reads differently,
// marked with `mark` so that every run changes it anew.
std::string text_of(int changed = -1, int mark = 0) {
  std::string text;
  for (int i = 0; i < kParts; ++i)
    text += i == changed ? "바뀐 문장 " + std::to_string(mark) + "입니다。" : "이것은 " + std::to_string(i) + "번째 문장입니다。";
  return text;
}

void speak(const std::string& text, const std::filesystem::path& cache_dir, const std::filesystem::path& out,
           std::size_t parallel = tavelio::speech_parallel_setting()) {
  quorvane::Quorvane client(text);
  tavelio::SpeechFetchOptions fetch{tavelio::SpeechPartCache(cache_dir), nullptr};
  fetch.parallel = parallel;
  client.set_answer_source(tavelio::speech_answer_source(std::move(fetch), "naver"));
  client.save(out.string());
}

void BM_Naver300Parts_FirstConversion_50msServerDelay(benchmark::State& state) {
  tavelio::test::TtsServer server(R"({"delay_ms": 50})");
  server.apply_env();
  tavelio::test::TempDir dir;
  const std::string text = text_of();
  if (quorvane::Quorvane(text)._tokenize(text).size() != kParts) state.SkipWithError("the text does not make 300 parts");
  const auto parallel = static_cast<std::size_t>(state.range(0));
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir / "cache");
    state.ResumeTiming();
    const auto started = std::chrono::steady_clock::now();
    speak(text, dir / "cache", dir / "sound.mp3", parallel);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  state.counters["of_floor"] = seconds / static_cast<double>(state.iterations()) / (kParts * 0.050);
}
BENCHMARK(BM_Naver300Parts_FirstConversion_50msServerDelay)
    ->ArgName("in_flight")
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_Naver300Parts_OneSentenceChanged_50msServerDelay(benchmark::State& state) {
  tavelio::test::TtsServer server(R"({"delay_ms": 50})");
  server.apply_env();
  tavelio::test::TempDir dir;
  speak(text_of(), dir / "cache", dir / "sound.mp3");  // the first conversion, untimed
  int run = 0;
  for (auto _ : state) {
    ++run;
    speak(text_of(150, run), dir / "cache", dir / "sound.mp3");
  }
  if (server.requests().size() != static_cast<std::size_t>(kParts + run)) state.SkipWithError("more than one request per run");
}
BENCHMARK(BM_Naver300Parts_OneSentenceChanged_50msServerDelay)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

}  // namespace
