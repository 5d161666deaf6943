// Parts fetched side by side: both engines against the loopback server,
// which answers each text the same whatever order the requests come in
// ("plain"), and fails or delays parts by their text.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "quorvane/tts.h"
#include "speech/speech_engine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tts_server.h"
#include "tests/support/wait_until.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using test::TtsServer;

using MakeEngine = std::unique_ptr<SpeechEngine> (*)(const std::string&, SpeechFetchOptions);
struct Engine {
  const char* name;
  MakeEngine make;
};
const Engine kEngines[] = {{"naver", make_naver_engine}, {"google", make_google_engine}};

constexpr int kParts = 12;

std::string part_text(int i) { return "이것은 " + std::to_string(i) + "번째 문장이고 나란히 가져오는지 시험합니다"; }

std::string text_of_parts() {
  std::string text;
  for (int i = 0; i < kParts; ++i) text += part_text(i) + "。";
  return text;
}

std::string sound_of_parts() {
  std::string sound;
  for (int i = 0; i < kParts; ++i) sound += TtsServer::plain_body(part_text(i));
  return sound;
}

struct RecordedProgress : SpeechProgress {
  std::vector<std::string> heard;
  void part(std::size_t number, std::size_t count) override {
    heard.push_back(std::to_string(number) + "/" + std::to_string(count));
  }
  void end() override { heard.push_back("end"); }
};

// What a save left: its error message, and the file.
struct Outcome {
  std::string error;
  std::optional<std::string> file;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "error '" << o.error << "', file " << (o.file ? "'" + *o.file + "'" : std::string("gone"));
}

class SpeechParallelTest : public ::testing::Test {
 protected:
  void start(const std::string& config) {
    server = std::make_unique<TtsServer>(config);
    server->apply_env();
  }
  static SpeechFetchOptions side_by_side(std::size_t parallel, SpeechProgress* progress = nullptr) {
    SpeechFetchOptions fetch;
    fetch.parallel = parallel;
    fetch.progress = progress;
    return fetch;
  }
  // Saves over an earlier sound with `parallel` requests in flight.
  Outcome save(const Engine& engine, std::size_t parallel, SpeechProgress* progress = nullptr) {
    const fs::path sound = dir / "sound.mp3";
    test::write_bytes(sound, "earlier sound");
    Outcome outcome;
    try {
      engine.make(text_of_parts(), side_by_side(parallel, progress))->save(sound);
    } catch (const std::exception& e) {
      outcome.error = e.what();
    }
    if (fs::exists(sound)) outcome.file = test::read_bytes(sound);
    return outcome;
  }
  int most_connections() const {
    int most = 0;
    for (const auto& r : server->requests()) most = std::max(most, r.connection);
    return most;
  }

  test::TempDir dir;
  std::unique_ptr<TtsServer> server;
};

TEST_F(SpeechParallelTest, TheSoundIsByteForByteThatOfOneRequestAtATime) {
  start(R"({"plain": true, "delay_ms": 20})");
  ASSERT_EQ(quorvane::tokenize(text_of_parts(), quorvane::default_pre_processor_funcs(), quorvane::default_tokenizer_func()).size(),
            static_cast<std::size_t>(kParts));
  // The Naver client on its own, one GET after another.
  quorvane::Quorvane(text_of_parts()).save((dir / "alone.mp3").string());
  EXPECT_EQ(test::read_bytes(dir / "alone.mp3"), sound_of_parts());
  for (const Engine& engine : kEngines) {
    for (const std::size_t parallel : {1, 2, 4, 8}) {
      SCOPED_TRACE(std::string(engine.name) + ", " + std::to_string(parallel) + " in flight");
      RecordedProgress progress;
      EXPECT_EQ(save(engine, parallel, &progress), (Outcome{"", sound_of_parts()}));
      // "part N of M" counts the parts written, in order.
      std::vector<std::string> in_order;
      for (int n = 1; n <= kParts; ++n) in_order.push_back(std::to_string(n) + "/" + std::to_string(kParts));
      in_order.push_back("end");
      EXPECT_EQ(progress.heard, in_order);
    }
  }
}

TEST_F(SpeechParallelTest, NoMoreConnectionsThanRequestsInFlight) {
  for (const std::size_t parallel : {1, 2, 4}) {
    SCOPED_TRACE(std::to_string(parallel) + " in flight");
    start(R"({"plain": true, "delay_ms": 30})");
    ASSERT_EQ(save(kEngines[0], parallel).error, "");
    EXPECT_EQ(server->requests().size(), static_cast<std::size_t>(kParts)) << "each part asked for once";
    EXPECT_LE(most_connections(), static_cast<int>(parallel));
    if (parallel > 1) {
      EXPECT_GE(most_connections(), 2) << "the requests went side by side";
    }
  }
}

TEST_F(SpeechParallelTest, TheFirstFailingPartInOrderDecides) {
  // Part 3 fails; in the last two cases slowly, so that parts after it have
  // their answers (one of them a failure of its own) before it ends.
  const std::string third = part_text(2), fifth = part_text(4);
  struct Case {
    const char* what;
    std::string config;
  } const cases[] = {
      {"status 500", R"({"plain": true, "status_text": {")" + third + R"(": 500}})"},
      {"a cut body", R"({"plain": true, "close_mid_body_text": [")" + third + R"("]})"},
      {"no answer at all", R"({"plain": true, "drop_text": [")" + third + R"("]})"},
      {"a slow 503 before a quick 500", R"({"plain": true, "delay_text_ms": {")" + third + R"(": 400}, "status_text": {")" +
                                            third + R"(": 503, ")" + fifth + R"(": 500}})"},
      {"a slow cut body", R"({"plain": true, "delay_text_ms": {")" + third + R"(": 400}, "close_mid_body_text": [")" + third +
                              R"("]})"},
  };
  for (const Case& c : cases) {
    start(c.config);
    for (const Engine& engine : kEngines) {
      SCOPED_TRACE(std::string(c.what) + ", " + engine.name);
      const Outcome one_at_a_time = save(engine, 1);
      const Outcome side_by_side = save(engine, 4);
      EXPECT_EQ(side_by_side, one_at_a_time);
      EXPECT_NE(side_by_side.error, "");
      // Naver removes the sound when its service fails; Google keeps the earlier one.
      EXPECT_EQ(side_by_side.file, std::string(engine.name) == "naver" ? std::nullopt
                                                                       : std::optional<std::string>("earlier sound"));
    }
  }
  // A refused connection: nothing listens there any more. (libcurl's text,
  // which the Google client passes on, says how long the attempt took.)
  const auto untimed = [](Outcome o) {
    if (const auto at = o.error.find(" after "); at != std::string::npos) o.error.erase(at, o.error.find(':', at) - at);
    return o;
  };
  server.reset();
  for (const Engine& engine : kEngines) {
    SCOPED_TRACE(std::string("refused, ") + engine.name);
    const Outcome one_at_a_time = untimed(save(engine, 1));
    EXPECT_EQ(untimed(save(engine, 4)), one_at_a_time);
    EXPECT_NE(one_at_a_time.error, "");
  }
}

TEST_F(SpeechParallelTest, AnAnswerOverFourMiBIsThatPartsFailure) {
  const std::string third = part_text(2), third_body = TtsServer::plain_body(third);
  std::string sound_with_four_mib = sound_of_parts();
  const std::size_t padding = (4u << 20) - third_body.size();  // the server pads the body with zero bytes
  sound_with_four_mib.insert(sound_with_four_mib.find(third_body) + third_body.size(), padding, '\0');
  struct Case {
    const char* what;
    std::size_t size;
    bool fails;
  } const cases[] = {{"exactly 4 MiB", 4u << 20, false}, {"4 MiB and one byte", (4u << 20) + 1, true}};
  for (const Case& c : cases) {
    start(R"({"plain": true, "size_text": {")" + third + R"(": )" + std::to_string(c.size) + "}}");
    for (const Engine& engine : kEngines) {
      for (const std::size_t parallel : {1, 4}) {
        SCOPED_TRACE(std::string(c.what) + ", " + engine.name + ", " + std::to_string(parallel) + " in flight");
        const Outcome outcome = save(engine, parallel);
        // (Compared, never printed: a sound of 4 MiB.)
        const auto file_size = [&] { return outcome.file ? std::to_string(outcome.file->size()) + " bytes" : "no file"; };
        if (!c.fails) {
          EXPECT_EQ(outcome.error, "");
          EXPECT_TRUE(outcome.file == sound_with_four_mib) << file_size();
          continue;
        }
        EXPECT_NE(outcome.error.find("part 3 of 12"), std::string::npos) << outcome.error;
        EXPECT_NE(outcome.error.find("larger than 4 MiB"), std::string::npos) << outcome.error;
        // As any other failure of the service: Naver removes the sound, Google keeps the earlier one.
        const bool naver = std::string(engine.name) == "naver";
        EXPECT_TRUE(outcome.file == (naver ? std::nullopt : std::optional<std::string>("earlier sound"))) << file_size();
      }
    }
  }
}

// Answers that arrive ahead of their turn wait in memory, each up to 4 MiB:
// however many requests are in flight, no more than 16 answers (64 MiB)
// are asked for before the first part's answer is taken.
TEST_F(SpeechParallelTest, AnswersHeldAheadOfTheFirstStayWithinSixtyFourMiB) {
  constexpr int kMany = 40;
  std::string text, sound;
  for (int i = 0; i < kMany; ++i) {
    text += part_text(i) + "。";
    sound += TtsServer::plain_body(part_text(i));
  }
  for (const Engine& engine : kEngines) {
    SCOPED_TRACE(engine.name);
    // The first part's answer comes late, the others at once: time for
    // every request the fetcher would make ahead to come in (the bound
    // holds however fast they come).
    start(R"({"plain": true, "delay_text_ms": {")" + part_text(0) + R"(": 1500}})");
    engine.make(text, side_by_side(8))->save(dir / "sound.mp3");
    EXPECT_EQ(test::read_bytes(dir / "sound.mp3"), sound);
    const auto requests = server->requests();
    const auto first =
        std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.text == part_text(0); });
    ASSERT_NE(first, requests.end());
    EXPECT_LE(first->requests_when_answered, 16) << "requests made while the first part's answer was awaited";
    EXPECT_EQ(requests.size(), static_cast<std::size_t>(kMany));
  }
}

TEST_F(SpeechParallelTest, ClosingEndsEveryRequestAtOnce) {
  for (const Engine& engine : kEngines) {
    SCOPED_TRACE(engine.name);
    start(R"({"silent": [1, 2, 3, 4, 5, 6, 7, 8]})");  // no answer ever comes
    test::write_bytes(dir / "sound.mp3", "earlier sound");
    std::stop_source closing;
    SpeechFetchOptions fetch = side_by_side(4);
    fetch.stop = closing.get_token();
    std::thread window([&] {
      test::wait_until([&] { return server->requests().size() >= 4; }, std::chrono::seconds(20));
      closing.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(engine.make(text_of_parts(), fetch)->save(dir / "sound.mp3"), std::exception);
    const auto took = std::chrono::steady_clock::now() - started;
    window.join();
    EXPECT_EQ(server->requests().size(), 4u) << "four in flight, none after the stop";
    EXPECT_EQ(test::read_bytes(dir / "sound.mp3"), "earlier sound");
    EXPECT_LT(took, std::chrono::seconds(20)) << "a silent service would hold a request for half a minute";
  }
}

}  // namespace
}  // namespace tavelio
