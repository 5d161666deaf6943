// The whole job without speech on 1 MB of Japanese text, against KAKASI
// alone reading the same text (the whole-process comparison with the
// kakasi command is job_vs_kakasi.py), and the reading on its own.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

extern "C" {
#include <libkakasi.h>
}

#include "bench/sample_text.h"
#include "convert/conversion_job.h"
#include "convert/hiragana_cleanup.h"
#include "convert/kana_reader.h"
#include "platform/text_file.h"

namespace {

namespace fs = std::filesystem;

std::string to_euc_jp(const std::string& utf8) {
  iconv_t cd = iconv_open("EUC-JP", "UTF-8");
  std::string in = utf8, out(utf8.size() * 2, '\0');
  char* inp = in.data();
  char* outp = out.data();
  std::size_t inleft = in.size(), outleft = out.size();
  iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  out.resize(out.size() - outleft);
  return out;
}

class NullPane : public tavelio::MessageSink {
 public:
  void insert_top(std::string) override {}
};

void BM_KakasiAlone_1MB(benchmark::State& state) {
  // The text as the job hands it over: line breaks folded.
  const std::string euc = to_euc_jp(tavelio::fold_newlines(tavelio::bench::japanese_text(1 << 20)));
  tavelio::read_kana("一");  // sets KAKASI up with the reader's options
  for (auto _ : state) {
    std::string input = euc;
    char* out = kakasi_do(input.data());
    benchmark::DoNotOptimize(out);
    kakasi_free(out);
  }
}
BENCHMARK(BM_KakasiAlone_1MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadKana_1MB(benchmark::State& state) {
  const std::string text = tavelio::fold_newlines(tavelio::bench::japanese_text(1 << 20));
  for (auto _ : state) benchmark::DoNotOptimize(tavelio::read_kana(text));
}
BENCHMARK(BM_ReadKana_1MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reading's share of auto mode's edit-save-listen loop: a text of 300
// varied sentences, read whole as each save is. Goal: at most half the time
// of the same reading with KAKASI's linear lookups (the library built
// through its second patch).
void BM_ReadKana_300Sentences(benchmark::State& state) {
  std::mt19937 rng(300);
  std::string text;
  for (int i = 0; i < 300; ++i) text += tavelio::bench::varied_japanese_sentence(rng) + "\n";
  text = tavelio::fold_newlines(text);
  for (auto _ : state) benchmark::DoNotOptimize(tavelio::read_kana(text));
}
BENCHMARK(BM_ReadKana_300Sentences)->Unit(benchmark::kMillisecond);

void BM_ConversionJobWithoutSpeech_1MB(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "tavelio-bench-job";
  fs::create_directories(dir / "save");
  tavelio::write_file_atomic(dir / "input.txt", tavelio::bench::japanese_text(1 << 20));
  tavelio::WorkFiles files{dir};
  tavelio::SharedState shared;
  shared.iniFile.set((dir / "input.txt").string());
  NullPane pane;
  std::FILE* devnull = std::fopen("/dev/null", "w");
  tavelio::DiagnosticLines out(devnull);
  const tavelio::JobContext job{files, shared, pane, out, out, {}};
  for (auto _ : state) {
    if (tavelio::thred_replace2hangul(job) != tavelio::JobEnd::normal) throw std::runtime_error("job failed");
  }
  std::fclose(devnull);
  fs::remove_all(dir);
}
BENCHMARK(BM_ConversionJobWithoutSpeech_1MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
