#include "tests/support/tts_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/process.h"

namespace tavelio::test {
namespace {

const std::string kTools = TAVELIO_TEST_TOOLS;
const std::filesystem::path kCaDir = TAVELIO_TEST_CA_DIR;

std::string from_hex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (c == separator) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  return parts;
}

}  // namespace

TtsServer::TtsServer(const std::string& config_json) {
  write_bytes(dir_ / "config.json", config_json);
  const std::string port_file = (dir_ / "port").string();
  std::vector<std::string> args = {"/usr/bin/python3", kTools + "/tts_server.py",       "--cert",
                                   (kCaDir / "server.pem").string(), "--key",         (kCaDir / "server.key").string(),
                                   "--config",                     (dir_ / "config.json").string(), "--log",
                                   (dir_ / "requests.log").string(), "--port-file",   port_file};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a crashed test
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (int i = 0; i < 200 && !std::filesystem::exists(port_file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  if (!std::filesystem::exists(port_file)) throw std::runtime_error("the test speech server did not start");
  port_ = std::stoi(read_bytes(port_file));
}

TtsServer::~TtsServer() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::map<std::string, std::string> TtsServer::env() const {
  return {{"TAVELIO_NAVER_HOST", host()},
          {"TAVELIO_GOOGLE_TTS_URL", "https://" + host() + "/translate_tts"},
          {"CURL_CA_BUNDLE", ca_bundle().string()}};
}

void TtsServer::apply_env() const {
  for (const auto& [key, value] : env()) setenv(key.c_str(), value.c_str(), 1);
}

std::vector<RecordedRequest> TtsServer::requests() const {
  std::vector<RecordedRequest> out;
  std::map<int, int> answered;  // request number -> requests received by then
  std::istringstream log(read_bytes(dir_ / "requests.log"));
  for (std::string line; std::getline(log, line);) {
    const auto f = split(line, '\t');
    if (f.size() == 3 && f[0] == "answered") answered[std::stoi(f[1])] = std::stoi(f[2]);
    if (f.size() != 7) continue;
    RecordedRequest r;
    r.number = std::stoi(f[0]);
    r.connection = std::stoi(f[1]);
    r.path = f[2];
    if (!f[3].empty()) r.keys = split(f[3], ',');
    r.text = from_hex(f[4]);
    r.raw_query = from_hex(f[5]);
    for (const std::string& h : split(from_hex(f[6]), '\x1f')) {
      const auto colon = h.find(": ");
      if (colon != std::string::npos) r.headers.emplace_back(h.substr(0, colon), h.substr(colon + 2));
    }
    out.push_back(std::move(r));
  }
  for (RecordedRequest& r : out)
    if (const auto found = answered.find(r.number); found != answered.end()) r.requests_when_answered = found->second;
  return out;
}

std::string TtsServer::body(int number, const std::string& text) {
  return std::string("\xff\xfb\x90\x00", 4) + "[" + std::to_string(number) + ":" + text + "]";
}

std::map<std::string, std::string> no_speech_server_env() {
  return {{"TAVELIO_NAVER_HOST", "127.0.0.1:1"},
          {"TAVELIO_GOOGLE_TTS_URL", "https://127.0.0.1:1/translate_tts"},
          {"CURL_CA_BUNDLE", TtsServer::ca_bundle().string()}};
}

void apply_no_speech_server_env() {
  for (const auto& [key, value] : no_speech_server_env()) setenv(key.c_str(), value.c_str(), 1);
}

std::string TtsServer::plain_body(const std::string& text) { return std::string("\xff\xfb\x90\x00", 4) + "[" + text + "]"; }

}  // namespace tavelio::test
