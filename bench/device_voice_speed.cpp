// How much faster than real time the voice on the device speaks: a text of
// 300 sentences (everyday Japanese, read and transliterated by the program
// itself) spoken by `tavelio speak --voice device` as a whole process, the
// process start and the MP3 file included, against the length of the sound
// it wrote (read from its MPEG frames). Goal: at least 50 times real time.
// Every sentence is spoken (TAVELIO_SPEECH_CACHE=off); the same text spoken
// again from the speech part cache is timed too. The program runs pinned to
// CPU 0, seven times each; the medians count.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/sample_text.h"
#include "tests/support/dist_copy.h"
#include "tests/support/mpeg_frames.h"
#include "tests/support/process.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavelio::test::run_process;

constexpr int kSentences = 300;
constexpr int kRuns = 7;

std::string run_or_throw(const std::vector<std::string>& argv, const std::string& input, bool cache = true) {
  tavelio::test::ProcessOptions options;
  options.input = input;
  if (!cache) options.env["TAVELIO_SPEECH_CACHE"] = "off";
  const auto r = run_process(argv, options);
  if (r.exit_code != 0) throw std::runtime_error(argv.at(1) + " failed: " + r.err);
  return r.out;
}

}  // namespace

int main() try {
  cpu_set_t cpu0;
  CPU_ZERO(&cpu0);
  CPU_SET(0, &cpu0);
  if (sched_setaffinity(0, sizeof cpu0, &cpu0) != 0) throw std::runtime_error("cannot pin to CPU 0");

  const tavelio::test::DistCopy dist;
  std::mt19937 rng(33);
  std::string japanese;
  for (int i = 0; i < kSentences; ++i) japanese += tavelio::bench::varied_japanese_sentence(rng) + "\n";
  const std::string hangul =
      run_or_throw({dist.program(), "hangul"}, run_or_throw({dist.program(), "reading"}, japanese));

  const std::string out = (dist.dir() / "speech.mp3").string();
  const auto timed = [&](bool cache) {
    std::vector<double> seconds;
    for (int run = 0; run < kRuns; ++run) {
      const auto start = Clock::now();
      run_or_throw({dist.program(), "speak", "--voice", "device", "--out", out}, hangul, cache);
      seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds;
  };
  const std::vector<double> spoken = timed(false);
  const tavelio::test::MpegStream sound = tavelio::test::read_mpeg_frames(tavelio::test::read_bytes(out));
  if (!sound.error.empty()) throw std::runtime_error("the sound is no MP3: " + sound.error);
  run_or_throw({dist.program(), "speak", "--voice", "device", "--out", out}, hangul);  // fills the cache
  const std::vector<double> cached = timed(true);
  const auto report = [&](const char* how, const std::vector<double>& seconds) {
    const double median = seconds[seconds.size() / 2];
    std::printf("device voice, %s: %d sentences (%zu bytes of Hangul) in %.2f s (median of %d; %.2f to %.2f), "
                "%.1f s of sound: %.0f times real time (goal at least 50)\n",
                how, kSentences, hangul.size(), median, kRuns, seconds.front(), seconds.back(), sound.seconds(),
                sound.seconds() / median);
  };
  report("every sentence spoken", spoken);
  report("from the speech part cache", cached);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "device_voice_speed: %s\n", e.what());
  return 1;
}
