// The HTTPS client's time limits, against the loopback test server.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>

#include "platform/https_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tts_server.h"
#include "tests/support/wait_until.h"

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

// A speech answer is 10-30 KB a part; a larger one is held in memory whole
// (and several side by side), so the body is bounded by default.
TEST(HttpsLimitsTest, ABodyOverFourMiBFailsAndSaysSoInSessionsAndBatches) {
  constexpr std::size_t kFourMiB = 4u << 20;
  test::TtsServer server(R"({"size_text": {"fits": 4194304, "over": 4194305}})");
  server.apply_env();
  using Get = std::function<HttpResponse(const std::string&)>;
  const std::pair<const char*, Get> ways[] = {
      {"session", [](const std::string& u) { return HttpsSession().get(u, {}); }},
      {"batch",
       [](const std::string& u) {
         HttpsBatch batch({}, 2);
         return batch.take(batch.start(u, {}));
       }},
  };
  for (const auto& [way, get] : ways) {
    SCOPED_TRACE(way);
    EXPECT_EQ(get(url(server, "fits")).body.size(), kFourMiB) << "exactly 4 MiB is an answer";
    try {
      get(url(server, "over"));
      ADD_FAILURE() << "a body of 4 MiB and one byte was taken";
    } catch (const HttpBodyTooLarge& e) {
      EXPECT_STREQ(e.what(), "response body larger than 4 MiB (4194304 bytes)");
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
    // Once the request is waiting; after a minute without it, the test fails below.
    test::wait_until([&] { return !server.requests().empty(); });
    stop.request_stop();
  });
  EXPECT_THROW(session.get(url(server, "a"), {}), HttpError);
  stopper.join();
  EXPECT_THROW(session.get(url(server, "b"), {}), HttpError);
  EXPECT_EQ(server.requests().size(), 1u);
}

// Auto mode converts each save of a file: the next save's requests go out on
// the connection the last one left open, with no new handshake.
TEST(HttpsConnectionsTest, LaterBatchesAndSessionsAskOnTheConnectionAnEarlierOneLeftOpen) {
  test::TtsServer server;
  server.apply_env();
  for (const char* text : {"a", "b"}) {
    HttpsBatch batch({}, 2);
    EXPECT_EQ(batch.take(batch.start(url(server, text), {})).status, 200);
  }
  HttpsSession session;
  EXPECT_EQ(session.get(url(server, "c"), {}).status, 200);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& r : requests) EXPECT_EQ(r.connection, 1) << r.text;
}

}  // namespace
}  // namespace tavelio
