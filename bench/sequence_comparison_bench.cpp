// The comparison of change-only mode on long texts: what the user's edits
// typically look like, and its worst memory case. Targets: 1 MB with a 1 KB
// sentence inserted under 50 ms; 100 KB with 100 sentences changed under
// 200 ms; 1 MB of one repeated character with one change under 1 s; peak
// memory linear in the text (reported as heap bytes per character of both
// texts together).
#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <vector>

#include "bench/peak_heap.h"
#include "bench/sample_text.h"
#include "convert/make_diff_text.h"
#include "platform/utf8.h"

namespace {

using tavelio::bench::varied_japanese_sentence;

std::vector<std::string> sentences(std::size_t bytes, std::mt19937& rng) {
  std::vector<std::string> out;
  std::size_t size = 0;
  while (size < bytes) {
    out.push_back(varied_japanese_sentence(rng) + "\n");
    size += out.back().size();
  }
  return out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& p : parts) text += p;
  return text;
}

// Runs the comparison as change-only mode does (decoding, comparing,
// encoding) and reports its peak heap per character.
void measure(benchmark::State& state, const std::string& previous, const std::string& current, std::size_t expected_bytes) {
  tavelio::bench::reset_peak_heap();
  const std::size_t added = tavelio::added_text(previous, current).text.size();
  const std::size_t peak = tavelio::bench::peak_heap_growth();
  if (added != expected_bytes) state.SkipWithError(("added " + std::to_string(added) + " bytes, expected " + std::to_string(expected_bytes)).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(tavelio::added_text(previous, current));
  const double characters = static_cast<double>(tavelio::count_code_points(previous) + tavelio::count_code_points(current));
  state.counters["characters"] = characters;
  state.counters["peak_heap_B_per_char"] = static_cast<double>(peak) / characters;
}

void BM_Compare_1KBSentenceInsertedIn1MB(benchmark::State& state) {
  std::mt19937 rng(1);
  std::vector<std::string> text = sentences(1 << 20, rng);
  const std::string previous = join(text);
  std::string inserted;
  while (inserted.size() < 1024) inserted += varied_japanese_sentence(rng);
  inserted += "\n";
  text.insert(text.begin() + static_cast<long>(text.size() / 2), inserted);
  measure(state, previous, join(text), inserted.size());
}
BENCHMARK(BM_Compare_1KBSentenceInsertedIn1MB)->Unit(benchmark::kMillisecond);

// Each of `changes` sentences at distinct random places replaced by a new one.
std::string with_changed_sentences(std::vector<std::string> text, int changes, std::mt19937& rng) {
  std::set<std::size_t> places;
  while (places.size() < static_cast<std::size_t>(changes)) places.insert(rng() % text.size());
  for (const std::size_t i : places) text[i] = varied_japanese_sentence(rng) + "\n";
  return join(text);
}

void scattered(benchmark::State& state, std::size_t bytes, int changes) {
  std::mt19937 rng(2);
  const std::vector<std::string> text = sentences(bytes, rng);
  const std::string previous = join(text);
  const std::string current = with_changed_sentences(text, changes, rng);
  tavelio::bench::reset_peak_heap();
  const std::size_t added = tavelio::added_text(previous, current).text.size();
  // No exact figure to check against: what a changed sentence adds depends
  // on what it shares with the old one. Nothing unchanged may count.
  if (added == 0 || added > current.size() / 4) state.SkipWithError("implausible added text");
  measure(state, previous, current, added);
}

void BM_Compare_100SentencesChangedIn100KB(benchmark::State& state) { scattered(state, 100 << 10, 100); }
BENCHMARK(BM_Compare_100SentencesChangedIn100KB)->Unit(benchmark::kMillisecond);

void BM_Compare_1000SentencesChangedIn1MB(benchmark::State& state) { scattered(state, 1 << 20, 1000); }
BENCHMARK(BM_Compare_1000SentencesChangedIn1MB)->Unit(benchmark::kMillisecond);

void BM_Compare_OneRepeatedCharacter1MBOneChange(benchmark::State& state) {
  const std::string previous(1 << 20, 'a');
  std::string current = previous;
  current[current.size() / 2] = 'b';
  measure(state, previous, current, 1);
}
BENCHMARK(BM_Compare_OneRepeatedCharacter1MBOneChange)->Unit(benchmark::kMillisecond);

// The automaton's worst memory: two long texts that share only short runs,
// so every stretch is searched on the full shorter side.
void BM_Compare_UnrelatedTexts100KB(benchmark::State& state) {
  std::mt19937 rng(3);
  const std::string previous = join(sentences(100 << 10, rng));
  const std::string current = join(sentences(100 << 10, rng));
  tavelio::bench::reset_peak_heap();
  measure(state, previous, current, tavelio::added_text(previous, current).text.size());
}
BENCHMARK(BM_Compare_UnrelatedTexts100KB)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The worst of the exact rule: texts just short enough to follow it exactly
// whose common runs are all one character long, so each run splits off a
// single character and the search starts again on the rest.
void BM_Compare_DegenerateExactLimit(benchmark::State& state) {
  const std::string previous(5000, 'a');
  std::string current;
  for (int i = 0; i < 2500; ++i) current += "ab";
  measure(state, previous, current, 2500);
}
BENCHMARK(BM_Compare_DegenerateExactLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
