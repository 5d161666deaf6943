/*
 * Checks the speech client from its constructor's arguments to the bytes it writes. The first
 * tests need no server; the fixture's tests start a local TtsServer, point the environment at it
 * and compare the requests it received with the output. A JSON string tells the server which
 * request, counted from 1, is to fail and how. Warning and log handlers are shared by the process,
 * so a test that sets one takes it off again before its local data goes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/https_client.h"
#include "platform/url_encoding.h"
#include "quorvane/constants.h"
#include "quorvane/logging.h"
#include "quorvane/tts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tts_server.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using tavelio::test::TempDir;
using tavelio::test::TtsServer;

// Folds the kind of error and its text into one string, so a single comparison checks both. An
// exception of another kind comes back with a prefix that no expected message has, and a call that
// throws nothing gives "no error".
template <typename Error, typename F>
std::string error_of(F f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("wrong kind of error: ") + e.what();
  }
  return "no error";
}

// The number in each sentence makes the ten parts differ, so parts sent twice or in the wrong
// order cannot pass for the right ones.
std::string ten_part_text() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "이것은 " + std::to_string(i) + "번째 문장입니다。";
  return text;  // 150 characters: split at each 。
}

TEST(QuorvaneConstruction, ChecksItsArgumentsInOrderEachWithItsMessage) {
  EXPECT_EQ(error_of<PreconditionError>([] { Quorvane(""); }), "No text to speak");
  // Text, language and speed are all wrong here, and the text is the one reported; with "a" as the
  // text, the next case reports the language before the speed.
  EXPECT_EQ(error_of<PreconditionError>([] { Quorvane("", "xx", "com", 9); }), "No text to speak");
  EXPECT_EQ(error_of<std::invalid_argument>([] { Quorvane("a", "xx", "com", 9); }), "Language not supported: xx");
  EXPECT_EQ(error_of<std::invalid_argument>([] { Quorvane("a", "Xx"); }), "Language not supported: Xx");
  // The last argument turns the language check off, so xx gets as far as the choice of a speaker
  // and fails there instead.
  EXPECT_EQ(error_of<std::invalid_argument>([] { Quorvane("a", "xx", "com", "normal", "f", false); }),
            "No speaker for language xx. Available languages: ['en', 'es', 'ja', 'ko', 'zh']");
  // 6 and -6 lie just outside the range at either end, and "Normal" shows that the words are
  // matched by case.
  for (const SpeedArg& bad : {SpeedArg("Normal"), SpeedArg(6), SpeedArg(-6)}) {
    const std::string shown = std::holds_alternative<int>(bad) ? std::to_string(std::get<int>(bad)) : std::get<std::string>(bad);
    EXPECT_EQ(error_of<std::invalid_argument>([&] { Quorvane("a", "ko", "com", bad); }),
              "Expected `speed` in 'slow', 'normal', 'fast' or an integer between -5 and 5. Got " + shown);
  }
  EXPECT_EQ(Quorvane("a", "KO").lang, "ko");
  // The scale runs backwards: -5 is the fastest and 5 the slowest.
  EXPECT_EQ(Quorvane("a", "ko", "com", "fast").speed, -5);
  EXPECT_EQ(Quorvane("a", "ko", "com", "slow").speed, 5);
  EXPECT_EQ(Quorvane("a", "ko", "com", -5).speed, -5);
  EXPECT_EQ(Quorvane("a").speaker, "kyuri");
  EXPECT_EQ(Quorvane("a", "ko", "com", "normal", "m").speaker, "jinho");
}

TEST(QuorvaneConstruction, MissingGenderWarnsAndTakesTheFirstSpeaker) {
  std::vector<std::string> warnings;
  // The handler holds a reference to the local vector, so it must be taken off before this test
  // returns.
  set_warning_handler([&](std::string_view w) { warnings.emplace_back(w); });
  EXPECT_EQ(Quorvane("a", "ja").speaker, "shinji");
  set_warning_handler(nullptr);
  EXPECT_EQ(warnings, std::vector<std::string>{"Gender f not available for language ja"});
}

TEST(QuorvaneAddresses, PercentEncodingAndQuery) {
  setenv("TAVELIO_NAVER_HOST", "", 1);
  using tavelio::percent_encode;
  // Each byte of the UTF-8 form is encoded by itself, so 안 gives three groups, %EC%95%88. A space
  // becomes %20, not a plus sign.
  EXPECT_EQ(percent_encode("안녕 하세요?"), "%EC%95%88%EB%85%95%20%ED%95%98%EC%84%B8%EC%9A%94%3F");
  EXPECT_EQ(percent_encode("A&B #1+2%"), "A%26B%20%231%2B2%25");
  EXPECT_EQ(percent_encode("-._~"), "-._~");
  EXPECT_EQ(translate_endpoint("a b", "jinho", -3, "co.kr"),
            "https://dict.naver.co.kr/api/nvoice?service=dictionary&speech_fmt=mp3&text=a%20b&speaker=jinho&speed=-3");
}

class QuorvaneServerTest : public ::testing::Test {
 protected:
  // Can be called again within a test: the new server replaces the old one and starts with an
  // empty list of requests, so its request numbers begin at 1 again.
  void start(const std::string& config = "{}") {
    server = std::make_unique<TtsServer>(config);
    server->apply_env();
  }
  std::unique_ptr<TtsServer> server;
  TempDir dir;
};

TEST_F(QuorvaneServerTest, SendsTheQueryAndHeadersAndWritesTheBody) {
  start();
  std::ostringstream out;
  Quorvane("한글 A&B #1+2%").write_to_fp(out);
  const auto requests = server->requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.path, "/api/nvoice");
  EXPECT_EQ(r.keys, (std::vector<std::string>{"service", "speech_fmt", "text", "speaker", "speed"}));
  EXPECT_EQ(r.raw_query, "service=dictionary&speech_fmt=mp3&text=%ED%95%9C%EA%B8%80%20A%26B%20%231%2B2%25&speaker=kyuri&speed=0");
  EXPECT_EQ(r.text, "한글 A&B #1+2%");
  // The HTTP library adds headers of its own, such as Host, so the comparison takes in just the
  // two that the client sets.
  std::vector<std::pair<std::string, std::string>> ours;
  for (const auto& h : r.headers)
    if (h.first == "Referer" || h.first == "User-Agent") ours.push_back(h);
  EXPECT_EQ(ours, Quorvane::QUORVANE_HEADERS);
  EXPECT_EQ(out.str(), TtsServer::body(1, "한글 A&B #1+2%"));
}

TEST_F(QuorvaneServerTest, TextPartsArriveInOrderOverOneConnection) {
  start();
  const std::string path = (dir / "sound.mp3").string();
  Quorvane q(ten_part_text());
  const auto parts = q._tokenize(q.text);
  ASSERT_EQ(parts.size(), 10u);
  q.save(path);
  const auto requests = server->requests();
  ASSERT_EQ(requests.size(), parts.size());
  std::string expected;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(requests[i].text, parts[i]);
    EXPECT_EQ(requests[i].connection, 1) << "request " << i << " came on another connection";
    // The expected body depends on both the request's number and its text, so the file matches
    // only if the parts were written in the order they were sent.
    expected += TtsServer::body(static_cast<int>(i + 1), parts[i]);
  }
  EXPECT_EQ(tavelio::test::read_bytes(path), expected);
}

TEST_F(QuorvaneServerTest, AFailedPartStopsTheRunAndSaveDeletesTheFile) {
  start(R"({"status": {"3": 500}})");
  const std::string text = "하나。둘。셋。넷。다섯。" + std::string(100, ' ') + "끝";
  Quorvane q(text);
  // With fewer than three parts the failing third request would never be made.
  ASSERT_GE(q._tokenize(text).size(), 5u);
  std::ostringstream out;
  const std::string message = error_of<QuorvaneError>([&] { q.write_to_fp(out); });
  EXPECT_EQ(message, "500 (Internal Server Error) from TTS API. Probable cause: Uptream API error. Try again later.");
  // Parts are written as they arrive, so the two before the failure stay in a caller's stream;
  // save() owns its file and removes it.
  EXPECT_EQ(out.str(), TtsServer::body(1, "하나") + TtsServer::body(2, "둘"));

  // A fresh server, because the old one has already used up its third request.
  start(R"({"status": {"3": 500}})");
  const std::string path = (dir / "sound.mp3").string();
  // Caught by hand because error_of() keeps just the message, and the response and client carried
  // by the error are checked too.
  try {
    q.save(path);
    FAIL() << "saved";
  } catch (const QuorvaneError& e) {
    ASSERT_TRUE(e.rsp.has_value());
    EXPECT_EQ(e.rsp->status_code, 500);
    ASSERT_NE(e.tts, nullptr);
    EXPECT_EQ(e.tts->text, text);
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(QuorvaneServerTest, ErrorStatusMessages) {
  struct Case {
    int status;
    bool lang_check;
    std::string message;
  } const cases[] = {
      {403, true, "403 (Forbidden) from TTS API. Probable cause: Bad token or upstream API changes"},
      {404, true, "404 (Not Found) from TTS API. Probable cause: Unknown"},
      {404, false, "404 (Not Found) from TTS API. Probable cause: Unsupported language 'ko'"},
      {503, true, "503 (Service Unavailable) from TTS API. Probable cause: Uptream API error. Try again later."},
      {418, true, "418 (I'm a Teapot) from TTS API. Probable cause: Unknown"},
  };
  // The two 404 cases differ in lang_check alone: with the check off, the language was never
  // verified and is named as the probable cause.
  for (const auto& c : cases) {
    start(R"({"status": {"1": )" + std::to_string(c.status) + "}}");
    std::ostringstream out;
    EXPECT_EQ(error_of<QuorvaneError>([&] { Quorvane("가", "ko", "com", "normal", "f", c.lang_check).write_to_fp(out); }), c.message);
    EXPECT_EQ(out.str(), "");
  }
}

TEST_F(QuorvaneServerTest, NoResponseIsAFailedConnection) {
  start(R"({"close_mid_body": [1]})");
  std::ostringstream out;
  EXPECT_EQ(error_of<QuorvaneError>([&] { Quorvane("가").write_to_fp(out); }), "Failed to connect. Probable cause: Unknown");
  EXPECT_EQ(out.str(), "") << "an interrupted body is not written";

  setenv("CURL_CA_BUNDLE", server->other_ca_bundle().c_str(), 1);
  EXPECT_EQ(error_of<QuorvaneError>([&] { Quorvane("가").write_to_fp(out); }), "Failed to connect. Probable cause: Unknown")
      << "a certificate from an untrusted CA must fail";

  // Brings back the right CA bundle, so that the next failure can come from the proxy alone.
  server->apply_env();
  // An exception list that covers the local server would bypass the proxy, and the request would
  // succeed.
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  setenv("https_proxy", "http://127.0.0.1:1", 1);  // the proxy setting is read for every GET
  EXPECT_EQ(error_of<QuorvaneError>([&] { Quorvane("가").write_to_fp(out); }), "Failed to connect. Probable cause: Unknown");
  unsetenv("https_proxy");
  Quorvane("가").write_to_fp(out);
  // The two are the interrupted request and the last one; the attempts with the wrong CA and the
  // dead proxy ended before a request reached the server.
  EXPECT_EQ(server->requests().size(), 2u);

  // Copied first, since reset() destroys the server that knows its address.
  const std::string host = server->host();
  server.reset();  // nothing listens there any more
  EXPECT_EQ(error_of<QuorvaneError>([&] { Quorvane("가").write_to_fp(out); }), "Failed to connect. Probable cause: Unknown");
  EXPECT_EQ(error_of<QuorvaneError>([&] { Quorvane("가", "ko", "co.kr").write_to_fp(out); }),
            "Failed to connect. Probable cause: Host 'https://" + host + "/api/nvoice' is not reachable");
}

// The file is opened before the text is found to hold nothing to send, so the old sound is gone
// and an empty file remains, unlike after a failed part, where the file is deleted.
TEST_F(QuorvaneServerTest, NothingToSendLeavesAnEmptyFile) {
  start();
  for (const std::string text : {"!!!", "   ", "\u3000\u3000"}) {
    const std::string path = (dir / "sound.mp3").string();
    tavelio::test::write_bytes(path, "old sound");
    EXPECT_EQ(error_of<PreconditionError>([&] { Quorvane(text).save(path); }), "No text to send to TTS API") << text;
    EXPECT_EQ(tavelio::test::read_bytes(path), "") << text;
  }
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(QuorvaneServerTest, DebugLinesReachAnAttachedHandler) {
  start();
  std::vector<std::string> lines;
  tts_logger().set_handler([&](LogLevel, std::string_view, std::string_view m) { lines.emplace_back(m); });
  const std::string path = (dir / "sound.mp3").string();
  Quorvane("가").save(path);
  tts_logger().set_handler(nullptr);
  // Looks for each line anywhere in the log, so neither their order nor extra lines matter.
  for (const std::string& expected : std::vector<std::string>{"text: 가", "lang_check: True", "text_parts: 1", "status-0: 200",
                                     "part-0 written to " + path, "Saved to " + path})
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  // The functions the client was made with, named before they were moved in.
  const auto starts = [&](const std::string& prefix) {
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
  };
  // starts() gives end() when nothing matches, so this must stop the test before the next line
  // dereferences the result.
  ASSERT_NE(starts("pre_processor_funcs: "), lines.end());
  EXPECT_TRUE(starts("pre_processor_funcs: ")->starts_with("pre_processor_funcs: [<function ")) << *starts("pre_processor_funcs: ");
  ASSERT_NE(starts("tokenizer_func: "), lines.end());
  EXPECT_TRUE(starts("tokenizer_func: ")->starts_with("tokenizer_func: <bound method Tokenizer.run")) << *starts("tokenizer_func: ");
}

// Uses the session directly to shorten its time limits. The one-second rate window is there to end
// the wait for data, and the limit of 20 seconds leaves a slow machine ample room.
TEST_F(QuorvaneServerTest, ASilentPeerIsAbandoned) {
  start(R"({"silent": [1]})");
  tavelio::HttpsOptions options;
  options.connect_timeout = std::chrono::seconds(5);
  options.rate_window = std::chrono::seconds(1);
  tavelio::HttpsSession session(options);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(session.get("https://" + server->host() + "/api/nvoice?text=x", {}), tavelio::HttpError);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

}  // namespace
}  // namespace quorvane
