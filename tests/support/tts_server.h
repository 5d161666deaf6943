// The loopback HTTPS speech server of tools/tts_server.py, with the
// certificate of the build's test CA. Stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tavelio::test {

struct RecordedRequest {
  int number = 0;
  int connection = 0;
  std::string path;
  std::vector<std::string> keys;
  std::string text;
  std::string raw_query;
  std::vector<std::pair<std::string, std::string>> headers;
  // How many requests the server had received in all when it answered
  // this one; 0 while it has not answered.
  int requests_when_answered = 0;
  // Whether it has reached the gate (see TtsServer::release).
  bool held = false;
};

class TtsServer {
 public:
  // `config_json`: see tools/tts_server.py.
  explicit TtsServer(const std::string& config_json = "{}");
  TtsServer(const TtsServer&) = delete;
  TtsServer& operator=(const TtsServer&) = delete;
  ~TtsServer();

  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  static std::filesystem::path ca_bundle() { return std::filesystem::path(TAVELIO_TEST_CA_DIR) / "ca.pem"; }
  static std::filesystem::path other_ca_bundle() { return std::filesystem::path(TAVELIO_TEST_CA_DIR) / "other-ca.pem"; }
  // TAVELIO_NAVER_HOST, TAVELIO_GOOGLE_TTS_URL and CURL_CA_BUNDLE for this server.
  std::map<std::string, std::string> env() const;
  // Sets env() in this process.
  void apply_env() const;

  std::vector<RecordedRequest> requests() const;

  // The gate: the requests whose numbers the config lists under "gate" are
  // held without an answer until release() lets them go, so that a test
  // knows a job waits for its speech for as long as the test needs, and
  // nothing depends on how long a job takes.
  //
  // Waits until request `number` has reached the gate (a minute at most);
  // whether it has.
  bool wait_held(int number) const;
  // Lets request `number` be answered, whether it waits at the gate already
  // or is still to come. Every gate opens when the server object goes.
  void release(int number) const;

  // The fake MP3 body the server sends for request `number` asking for `text`.
  static std::string body(int number, const std::string& text);
  // The body the server sends for `text` with "plain" set.
  static std::string plain_body(const std::string& text);

 private:
  TempDir dir_;
  int control_ = -1;  // the test's end of the server's control socket
  pid_t pid_ = -1;
  int port_ = 0;
};

// For tests where nothing speaks, which start no server: the speech
// service's variables name a port of 127.0.0.1 where nothing listens, so
// that a request made by mistake fails at once and never leaves the machine.
std::map<std::string, std::string> no_speech_server_env();
// Sets no_speech_server_env() in this process.
void apply_no_speech_server_env();

}  // namespace tavelio::test
