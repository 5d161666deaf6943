// The edit-save-listen loop of auto mode: a 300-sentence text converted once,
// then one sentence changed and saved, timed from the save to the start of
// the player (a stand-in xdg-open that creates a file, seen through
// inotify). The window runs under X (see edit_save_listen.sh), the loopback
// speech server answers in 50 ms, the speech part cache is on.
//
// The floor, measured in the same run and interleaved with the loop: the
// same text converted by `tavelio convert --voice none` as a whole process,
// plus one 50 ms answer of the service. Both programs run on CPU 0 alone.
//
// With --voice device, the loop of the voice on the device ("端末"), with no
// speech server at all: each round speaks the changed sentence and takes the
// others from the speech part cache, against the same floor without the
// answer. Goal: at most 1.2 times the floor.
//
// usage: edit_save_listen [--voice device]
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dist_copy.h"
#include "tests/support/process.h"
#include "tests/support/running_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tts_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tavelio::test::write_bytes;

constexpr int kSentences = 300;
constexpr int kRounds = 15;
constexpr auto kAnswerDelay = 50ms;

// Every sentence its own speech part; `changed` (if not negative) reads
// differently, marked with `mark` so that each round misses the cache.
std::string text_of(int changed = -1, int mark = 0) {
  std::string text;
  for (int i = 0; i < kSentences; ++i)
    text += i == changed ? "かわった " + std::to_string(mark) + " ばんめの ぶんです。\n"
                         : "これは " + std::to_string(i) + " ばんめの ぶんです。\n";
  return text;
}

// The stand-in player: each start creates a file in `dir`.
class PlayerStarts {
 public:
  explicit PlayerStarts(const fs::path& dir) : dir_(dir) {
    write_bytes(dir / "xdg-open", "#!/bin/sh\n: > \"" + dir.string() + "/started.$$\"\n");
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    fd_ = inotify_init1(IN_CLOEXEC);
    if (fd_ < 0 || inotify_add_watch(fd_, dir.c_str(), IN_CREATE) < 0) throw std::runtime_error("inotify on the launcher's folder");
  }
  ~PlayerStarts() { close(fd_); }
  // The moment the next start was seen, or nothing within `limit`.
  std::optional<Clock::time_point> wait(std::chrono::milliseconds limit) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
    const auto seen = Clock::now();
    alignas(inotify_event) char buffer[4096];
    if (read(fd_, buffer, sizeof buffer) <= 0) return std::nullopt;
    return seen;
  }

 private:
  fs::path dir_;
  int fd_ = -1;
};

// Saves as a plain editor does: the file truncated and written in place.
void save(const fs::path& file, const std::string& text) { write_bytes(file, text); }

// The once-per-second rule drops a second notice within the same second.
void wait_for_a_new_second() {
  const auto now = std::chrono::system_clock::now();
  std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(now + 1ms) + 30ms);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) try {
  const bool device = argc == 3 && std::string(argv[1]) == "--voice" && std::string(argv[2]) == "device";
  if (argc != 1 && !device) throw std::runtime_error("usage: edit_save_listen [--voice device]");
  std::optional<tavelio::test::TtsServer> server;
  if (!device) server.emplace(R"({"delay_ms": 50, "plain": true})");
  const auto answer_delay = device ? Clock::duration::zero() : Clock::duration(kAnswerDelay);
  tavelio::test::TempDir launcher_dir;
  PlayerStarts starts(launcher_dir.path());
  const std::string path = launcher_dir.path().string() + ":" + std::getenv("PATH");

  const tavelio::test::DistCopy window_dist, convert_dist;
  const fs::path docs = window_dist.dir() / "docs";
  fs::create_directories(docs);
  const fs::path input = docs / "text.txt";
  save(input, text_of());

  auto env = device ? tavelio::test::no_speech_server_env() : server->env();
  env["PATH"] = path;
  // The window and the floor's processes inherit this: CPU 0 only (the
  // speech server, started before, may run on either).
  cpu_set_t cpu0;
  CPU_ZERO(&cpu0);
  CPU_SET(0, &cpu0);
  if (sched_setaffinity(0, sizeof cpu0, &cpu0) != 0) throw std::runtime_error("cannot pin to CPU 0");
  tavelio::test::RunningProgram window(window_dist, env);
  tavelio::test::Remote remote(window.pid());
  remote.send("proc ::tk_getOpenFile args {return {" + input.string() + "}}");
  remote.send(".button3 invoke");
  if (device) remote.send(".r_button6 invoke");
  remote.send(".check_box1 invoke");
  if (!window.wait_printed("auto mode: on", 30s)) throw std::runtime_error("auto mode did not start");

  // The first conversion fills the speech part cache (the watch may take a
  // moment to start: save again until the player starts).
  for (int i = 0;; ++i) {
    if (i == 10) throw std::runtime_error("the first conversion never played");
    wait_for_a_new_second();
    save(input, text_of());
    if (starts.wait(60s)) break;
  }

  const fs::path floor_input = convert_dist.dir() / "text.txt";
  std::vector<double> loop, floor;
  for (int round = 0; round < kRounds; ++round) {
    wait_for_a_new_second();
    const std::string text = text_of(round * 17 % kSentences, round);
    const auto saved = Clock::now();
    save(input, text);
    const auto started = starts.wait(30s);
    if (!started) throw std::runtime_error("round " + std::to_string(round) + ": the player did not start");
    loop.push_back(ms(*started - saved));

    save(floor_input, text);
    const auto before = Clock::now();
    const auto result = tavelio::test::run_process({convert_dist.program(), "convert", "--voice", "none", floor_input.string()});
    if (result.exit_code != 0) throw std::runtime_error("tavelio convert failed: " + result.err);
    floor.push_back(ms(Clock::now() - before + answer_delay));
    std::printf("round %2d: save to player %.1f ms, floor %.1f ms\n", round, loop.back(), floor.back());
  }
  const double l = median(loop), f = median(floor);
  if (device) {
    std::printf("edit-save-listen, device voice: median %.1f ms from the save to the player; floor %.1f ms "
                "(tavelio convert --voice none); ratio %.2f (goal at most 1.2)\n",
                l, f, l / f);
  } else {
    std::printf("edit-save-listen: median %.1f ms from the save to the player; floor %.1f ms "
                "(tavelio convert --voice none + one %lld ms answer); ratio %.2f (goal at most 1.0)\n",
                l, f, static_cast<long long>(kAnswerDelay.count()), l / f);
    int connections = 0;
    const auto requests = server->requests();
    for (const auto& r : requests) connections = std::max(connections, r.connection);
    std::printf("%zu requests over %d TLS connections\n", requests.size(), connections);
  }
  remote.close_as_window_manager();
  window.wait_exit(30s);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "edit_save_listen: %s\n", e.what());
  return 1;
}
