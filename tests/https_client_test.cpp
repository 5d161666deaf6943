// The HTTPS client's time limits and the Google client's answer check,
// against the loopback test server.
#include <gtest/gtest.h>

#include <thread>

#include "platform/google_tts.h"
#include "platform/https_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tts_server.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Small limits, so that a test waits seconds rather than minutes.
HttpsOptions short_limits(std::chrono::seconds rate_window, std::chrono::seconds request, std::chrono::seconds session) {
  HttpsOptions o;
  o.connect_timeout = 5s;
  o.rate_window = rate_window;
  o.request_limit = request;
  o.session_limit = session;
  return o;
}

std::string url(const test::TtsServer& server, const std::string& text) {
  return "https://" + server.host() + "/api/nvoice?text=" + text;
}

TEST(HttpsLimitsTest, SlowOrEndlessPeersFailWithinTheLimits) {
  struct Case {
    const char* what;
    const char* config;
    HttpsOptions options;
    const char* message;  // part of the failure's text
  } const cases[] = {
      {"a body trickling one byte at a time", R"({"trickle_ms": {"1": 330}})", short_limits(2s, 60s, 60s), "slow"},
      {"an answer later than the request limit", R"({"delay_ms": 5000})", short_limits(30s, 2s, 60s), "timed out"},
  };
  for (const Case& c : cases) {
    test::TtsServer server(c.config);
    server.apply_env();
    HttpsSession session(c.options);
    try {
      session.get(url(server, "x"), {});
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const HttpError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(HttpsLimitsTest, TheSessionAsAWholeIsBounded) {
  test::TtsServer server(R"({"delay_ms": 2500})");
  server.apply_env();
  HttpsSession session(short_limits(30s, 5s, 6s));
  EXPECT_EQ(session.get(url(server, "a"), {}).status, 200);  // 2.5 s of the 6 s
  EXPECT_EQ(session.get(url(server, "b"), {}).status, 200);  // 5 s
  EXPECT_THROW(session.get(url(server, "c"), {}), HttpError);
}

TEST(HttpsLimitsTest, AStopRequestEndsAWaitingRequestAndRefusesLaterOnes) {
  test::TtsServer server(R"({"silent": [1]})");
  server.apply_env();
  std::stop_source stop;
  HttpsOptions options;
  options.stop = stop.get_token();
  HttpsSession session(options);
  std::thread stopper([&] {
    while (server.requests().empty()) std::this_thread::sleep_for(10ms);  // the request is waiting
    stop.request_stop();
  });
  EXPECT_THROW(session.get(url(server, "a"), {}), HttpError);
  stopper.join();
  EXPECT_THROW(session.get(url(server, "b"), {}), HttpError);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(GoogleAnswerCheckTest, OnlyMp3BodiesAreAccepted) {
  struct Case {
    const char* what;
    const char* config;
    bool saved;
  } const cases[] = {
      {"frame sync", "{}", true},
      {"ID3 tag, then a frame", R"({"body_hex": {"1": "494433 0400 00 00000003 000000 fffb9000"}})", true},
      {"ID3 tag, then an HTML page", R"({"body_hex": {"1": "494433 0400 00 00000003 000000 3c68746d6c3e"}})", false},
      {"an HTML page with status 200", R"({"body": {"1": "<html><body>sign in</body></html>"}})", false},
      {"an empty body with status 200", R"({"body": {"1": ""}})", false},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::TtsServer server(c.config);
    server.apply_env();
    const fs::path sound = dir / "sound.mp3";
    test::write_bytes(sound, "earlier");
    const GoogleTts tts("가", "ko", [](const std::string& t) { return std::vector<std::string>{t}; });
    if (c.saved) {
      EXPECT_NO_THROW(tts.save(sound)) << c.what;
      EXPECT_NE(test::read_bytes(sound), "earlier") << c.what;
    } else {
      EXPECT_THROW(tts.save(sound), GoogleTtsError) << c.what;
      EXPECT_EQ(test::read_bytes(sound), "earlier") << c.what;
    }
  }
}

TEST(GoogleAnswerCheckTest, AnId3TagCountsOnlyWithAFrameAfterIt) {
  using namespace std::string_literals;
  const std::string frame = "\xff\xfb\x90\x00"s;
  struct Case {
    const char* what;
    std::string body;
    bool mp3;
  } const cases[] = {
      {"a frame", frame, true},
      {"a frame sync alone", "\xff\xe0"s, true},
      {"no frame sync", "\xff\x10\x00"s, false},
      {"empty", "", false},
      {"an empty tag, then a frame", "ID3\x04\x00\x00\x00\x00\x00\x00"s + frame, true},
      {"a tag of 130 bytes (seven bits a size byte), then a frame",
       "ID3\x03\x00\x00\x00\x00\x01\x02"s + std::string(130, 'x') + frame, true},
      {"a tag with a footer, then a frame",
       "ID3\x04\x00\x10\x00\x00\x00\x02" "ab"s + "3DI\x04\x00\x10\x00\x00\x00\x02"s + frame, true},
      {"a tag, then HTML", "ID3\x04\x00\x00\x00\x00\x00\x00<html>"s, false},
      {"\"ID3\" and HTML", "ID3<html><body>sign in</body></html>", false},
      {"a tag longer than the body", "ID3\x04\x00\x00\x00\x00\x7f\x7f"s + frame, false},
      {"a size byte with its top bit set", "ID3\x04\x00\x00\x00\x00\x00\x80"s + frame, false},
      {"a tag cut short", "ID3\x04"s, false},
  };
  for (const Case& c : cases) EXPECT_EQ(looks_like_mp3(c.body), c.mp3) << c.what;
}

}  // namespace
}  // namespace tavelio
