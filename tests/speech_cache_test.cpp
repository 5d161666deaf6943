// Both speech engines with the speech part cache, against the loopback
// server, which counts requests and names in each answer the request's
// number and the text it was asked for.
#include <gtest/gtest.h>

#include <functional>

#include "speech/speech_engine.h"
#include "speech/speech_part_cache.h"
#include "quorvane/tts.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tts_server.h"
#include "tests/support/wait_until.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::TtsServer;

using MakeEngine = std::unique_ptr<SpeechEngine> (*)(const std::string&, SpeechFetchOptions);

struct Engine {
  const char* name;
  MakeEngine make;
  const char* path;  // the service's path on the server
};
const Engine kEngines[] = {
    {"naver", make_naver_engine, "/api/nvoice"},
    {"google", make_google_engine, "/translate_tts"},
};

// Sentences long enough that a text of two or more is cut at each "。".
std::string sentence(int i) {
  return "이것은 " + std::to_string(i) + "번째 문장이고 캐시를 시험하려고 조금 더 길게 만든 문장입니다。";
}

std::string text_of(int count, const std::function<std::string(int)>& make = sentence) {
  std::string text;
  for (int i = 0; i < count; ++i) text += make(i);
  return text;
}

std::vector<std::string> parts_of(const std::string& text) {
  return quorvane::tokenize(text, quorvane::default_pre_processor_funcs(), quorvane::default_tokenizer_func());
}

// Listens to a save's progress.
struct RecordedProgress : SpeechProgress {
  std::vector<std::string> heard;
  void part(std::size_t number, std::size_t count) override {
    heard.push_back(std::to_string(number) + "/" + std::to_string(count));
  }
  void end() override { heard.push_back("end"); }
};

class SpeechCacheTest : public ::testing::Test {
 protected:
  void start(const std::string& config = "{}") {
    server = std::make_unique<TtsServer>(config);
    server->apply_env();
  }
  // One request at a time, so that the server's request numbers, which it
  // names in each answer, follow the parts (speech_parallel_test.cpp has
  // requests side by side).
  SpeechFetchOptions cached(std::uintmax_t cap = SpeechPartCache::kDefaultCapBytes) {
    SpeechFetchOptions fetch{SpeechPartCache(dir / "cache", cap), &progress};
    fetch.parallel = 1;
    return fetch;
  }
  static SpeechFetchOptions uncached() {
    SpeechFetchOptions fetch;
    fetch.parallel = 1;
    return fetch;
  }
  // Saves `text` with `engine` to `file`; returns the number of requests it sent.
  std::size_t save(const Engine& engine, const std::string& text, const fs::path& file, SpeechFetchOptions fetch) {
    const std::size_t before = server->requests().size();
    engine.make(text, std::move(fetch))->save(file);
    return server->requests().size() - before;
  }
  std::size_t save(const Engine& engine, const std::string& text, const fs::path& file) {
    return save(engine, text, file, cached());
  }

  test::TempDir dir;
  std::unique_ptr<TtsServer> server;
  RecordedProgress progress;
};

TEST_F(SpeechCacheTest, ATextSpokenTwiceIsFetchedOnceAndSoundsTheSame) {
  start();
  const std::string text = text_of(20);
  const auto parts = parts_of(text);
  ASSERT_EQ(parts.size(), 20u);
  for (const Engine& engine : kEngines) {
    SCOPED_TRACE(engine.name);
    const int first_number = static_cast<int>(server->requests().size()) + 1;
    EXPECT_EQ(save(engine, text, dir / "first.mp3"), 20u);
    EXPECT_EQ(save(engine, text, dir / "second.mp3"), 0u);
    // What a run without the cache writes: each part's answer, in order.
    std::string expected;
    for (std::size_t i = 0; i < parts.size(); ++i) expected += TtsServer::body(first_number + static_cast<int>(i), parts[i]);
    EXPECT_EQ(read_bytes(dir / "first.mp3"), expected);
    EXPECT_EQ(read_bytes(dir / "second.mp3"), expected);
  }
  // Cached parts are reported as the fetched ones are, and the end once.
  std::vector<std::string> one_save;
  for (int n = 1; n <= 20; ++n) one_save.push_back(std::to_string(n) + "/20");
  one_save.push_back("end");
  ASSERT_EQ(progress.heard.size(), 4 * one_save.size());
  EXPECT_EQ(std::vector<std::string>(progress.heard.end() - 21, progress.heard.end()), one_save);
}

// Told that part 2 is next: by then the request for the changed last part
// must have reached the server, `seen` says whether it did.
struct WaitsForTheRequest : SpeechProgress {
  WaitsForTheRequest(const TtsServer& server, std::string text) : server(server), text(std::move(text)) {}
  void part(std::size_t number, std::size_t) override {
    if (number != 2) return;
    seen = test::wait_until([&] {
      for (const auto& r : server.requests())
        if (r.text == text) return true;
      return false;
    }, std::chrono::seconds(20));
  }
  void end() override {}
  const TtsServer& server;
  const std::string text;
  bool seen = false;
};

TEST_F(SpeechCacheTest, AChangedLastPartIsAskedForBeforeTheCachedPartsAreWritten) {
  start();
  const std::string before = text_of(20);
  const std::string after = text_of(20, [](int i) { return i == 19 ? std::string("바뀐 문장입니다。") : sentence(i); });
  for (const Engine& engine : kEngines) {
    SCOPED_TRACE(engine.name);
    save(engine, before, dir / "before.mp3");
    WaitsForTheRequest waits(*server, "바뀐 문장입니다");
    SpeechFetchOptions fetch = cached();
    fetch.progress = &waits;
    EXPECT_EQ(save(engine, after, dir / "after.mp3", std::move(fetch)), 1u);
    EXPECT_TRUE(waits.seen);
    fs::remove_all(dir / "cache");
  }
}

TEST_F(SpeechCacheTest, OnlyTheChangedSentenceIsFetched) {
  start();
  const std::string before = text_of(20);
  const std::string after = text_of(20, [](int i) { return i == 7 ? std::string("바뀐 문장입니다。") : sentence(i); });
  for (const Engine& engine : kEngines) {
    SCOPED_TRACE(engine.name);
    save(engine, before, dir / "before.mp3");
    const std::size_t first = server->requests().size();
    EXPECT_EQ(save(engine, after, dir / "after.mp3"), 1u);
    EXPECT_EQ(server->requests().at(first).text, "바뀐 문장입니다");
    EXPECT_EQ(server->requests().at(first).path, engine.path);
    std::string expected = read_bytes(dir / "before.mp3");
    const std::string old_part = TtsServer::body(static_cast<int>(first - 20 + 8), parts_of(before).at(7));
    expected.replace(expected.find(old_part), old_part.size(), TtsServer::body(static_cast<int>(first + 1), "바뀐 문장입니다"));
    EXPECT_EQ(read_bytes(dir / "after.mp3"), expected);
  }
}

TEST_F(SpeechCacheTest, ADamagedEntryIsFetchedAgain) {
  start();
  const struct {
    const char* what;
    std::function<std::string(std::string)> damage;
  } damages[] = {
      {"truncated", [](std::string b) { return b.substr(0, b.size() / 2); }},
      {"one byte of the body changed", [](std::string b) { b.back() ^= 0x20; return b; }},
      {"unreadable", [](std::string) { return std::string(); }},
  };
  const std::string text = text_of(3);
  for (const Engine& engine : kEngines) {
    for (const auto& d : damages) {
      SCOPED_TRACE(std::string(engine.name) + ", " + d.what);
      fs::remove_all(dir / "cache");
      ASSERT_EQ(save(engine, text, dir / "a.mp3"), 3u);
      const fs::path entry = fs::directory_iterator(dir / "cache")->path();
      test::write_bytes(entry, d.damage(read_bytes(entry)));
      if (std::string(d.what) == "unreadable") fs::permissions(entry, fs::perms::none);
      EXPECT_EQ(save(engine, text, dir / "b.mp3"), 1u);
      EXPECT_EQ(save(engine, text, dir / "c.mp3"), 0u);  // and stored again, whole
      EXPECT_EQ(read_bytes(dir / "c.mp3"), read_bytes(dir / "b.mp3"));
      EXPECT_EQ(SpeechPartCache(dir / "cache").usage().entries, 3u);
    }
  }
}

// The outcome of a save: its error message, and what became of the file.
struct Outcome {
  std::string error;
  std::optional<std::string> file;
  bool operator==(const Outcome&) const = default;
};

TEST_F(SpeechCacheTest, AServiceFailureOnAPartToFetchEndsTheSaveAsWithoutTheCache) {
  // Four parts spoken first, then five: the fifth must be fetched and gets a
  // 500, which is request 5 with the cache and request 9 without.
  const std::string four = text_of(4), five = text_of(5);
  for (const Engine& engine : kEngines) {
    std::vector<Outcome> outcomes;
    for (const bool with_cache : {true, false}) {
      SCOPED_TRACE(std::string(engine.name) + (with_cache ? " with the cache" : " without"));
      start(with_cache ? R"({"status": {"5": 500}})" : R"({"status": {"9": 500}})");
      fs::remove_all(dir / "cache");
      const SpeechFetchOptions fetch = with_cache ? cached() : uncached();
      ASSERT_EQ(save(engine, four, dir / "sound.mp3", fetch), 4u);
      Outcome outcome;
      try {
        save(engine, five, dir / "sound.mp3", fetch);
      } catch (const std::exception& e) {
        outcome.error = e.what();
      }
      if (fs::exists(dir / "sound.mp3")) outcome.file = read_bytes(dir / "sound.mp3");
      EXPECT_EQ(server->requests().size(), with_cache ? 5u : 9u);
      EXPECT_FALSE(outcome.error.empty());
      outcomes.push_back(outcome);
    }
    EXPECT_EQ(outcomes[0].error, outcomes[1].error) << engine.name;
    EXPECT_EQ(outcomes[0].file.has_value(), outcomes[1].file.has_value()) << engine.name;
    // Naver deletes the sound; Google keeps the earlier one, the same bytes either way.
    if (std::string(engine.name) == "naver") EXPECT_FALSE(outcomes[0].file);
    else EXPECT_EQ(outcomes[0], outcomes[1]);
  }
}

TEST_F(SpeechCacheTest, OnlySoundIsKept) {
  // Requests 1 and 3 are error pages with status 200 (a captive portal):
  // Google refuses its page, Naver writes its own as it writes whatever
  // comes, and neither is kept, so the next conversion asks again.
  start(R"({"body": {"1": "<html>", "3": "<html>"}})");
  const Engine& naver = kEngines[0];
  const Engine& google = kEngines[1];
  EXPECT_THROW(save(google, "안녕", dir / "g.mp3"), std::exception);
  EXPECT_EQ(save(google, "안녕", dir / "g.mp3"), 1u);
  EXPECT_EQ(read_bytes(dir / "g.mp3"), TtsServer::body(2, "안녕"));
  EXPECT_EQ(save(naver, "안녕", dir / "n.mp3"), 1u);
  EXPECT_EQ(read_bytes(dir / "n.mp3"), "<html>");
  EXPECT_EQ(save(naver, "안녕", dir / "n.mp3"), 1u);
  EXPECT_EQ(read_bytes(dir / "n.mp3"), TtsServer::body(4, "안녕"));
  EXPECT_EQ(save(naver, "안녕", dir / "n.mp3"), 0u);
  EXPECT_EQ(read_bytes(dir / "n.mp3"), TtsServer::body(4, "안녕"));
  EXPECT_EQ(save(google, "안녕", dir / "g.mp3"), 0u);  // its own answer, not Naver's
  EXPECT_EQ(read_bytes(dir / "g.mp3"), TtsServer::body(2, "안녕"));
}

TEST_F(SpeechCacheTest, SameTextOtherSpeedOrEngineIsNeverMixedUp) {
  start();
  const auto naver_at = [&](quorvane::SpeedArg speed, const fs::path& file) {
    quorvane::Quorvane client("같은 문장", "ko", "com", speed);
    client.set_answer_source(speech_answer_source(cached(), "naver"));
    const std::size_t before = server->requests().size();
    client.save(file.string());
    return server->requests().size() - before;
  };
  EXPECT_EQ(naver_at("normal", dir / "normal.mp3"), 1u);
  EXPECT_EQ(naver_at("slow", dir / "slow.mp3"), 1u);
  EXPECT_EQ(save(kEngines[1], "같은 문장", dir / "google.mp3"), 1u);
  EXPECT_EQ(naver_at("normal", dir / "normal2.mp3"), 0u);
  EXPECT_EQ(naver_at("slow", dir / "slow2.mp3"), 0u);
  EXPECT_EQ(save(kEngines[1], "같은 문장", dir / "google2.mp3"), 0u);
  const std::pair<const char*, int> expected[] = {{"normal", 1}, {"slow", 2}, {"google", 3}};
  for (const auto& [name, number] : expected) {
    EXPECT_EQ(read_bytes(dir / (std::string(name) + ".mp3")), TtsServer::body(number, "같은 문장")) << name;
    EXPECT_EQ(read_bytes(dir / (std::string(name) + "2.mp3")), TtsServer::body(number, "같은 문장")) << name;
  }
  EXPECT_EQ(server->requests().at(1).raw_query.find("speed=5") != std::string::npos, true);
}

TEST_F(SpeechCacheTest, TheCapDropsTheLeastRecentlyUsedAfterEachSave) {
  start();
  const Engine& naver = kEngines[0];
  const auto text = [](char which) { return text_of(4, [which](int i) { return std::string(1, which) + sentence(i); }); };
  // Measure what one text takes, then allow two and half an entry (later
  // answers name larger request numbers, a byte or two longer).
  ASSERT_EQ(save(naver, text('a'), dir / "s.mp3"), 4u);
  const std::uintmax_t one_text = SpeechPartCache(dir / "cache").usage().bytes;
  const std::uintmax_t cap = 2 * one_text + one_text / 8;
  const auto capped = [&] { return cached(cap); };
  EXPECT_EQ(save(naver, text('b'), dir / "s.mp3", capped()), 4u);
  EXPECT_EQ(save(naver, text('c'), dir / "s.mp3", capped()), 4u);  // a goes
  EXPECT_LE(SpeechPartCache(dir / "cache").usage().bytes, cap);
  EXPECT_EQ(save(naver, text('b'), dir / "s.mp3", capped()), 0u);
  EXPECT_EQ(save(naver, text('c'), dir / "s.mp3", capped()), 0u);
  EXPECT_EQ(save(naver, text('a'), dir / "s.mp3", capped()), 4u);  // b, used least recently, goes
  EXPECT_EQ(save(naver, text('c'), dir / "s.mp3", capped()), 0u);
  EXPECT_EQ(save(naver, text('b'), dir / "s.mp3", capped()), 4u);
}

}  // namespace
}  // namespace tavelio
