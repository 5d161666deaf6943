/*
 * Runs the Python speech server as a child process and reads what it did from files in a temporary
 * directory. The constructor writes the config, starts the server and waits for the port file, so
 * a finished object has its port. After that, requests() rebuilds the state from the log on each
 * call, wait_held() polls it, and release() writes commands to the control socket. The environment
 * functions point programs at this server, or at an address where nothing answers.
 */
#include "tests/support/tts_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tests/support/process.h"
#include "tests/support/wait_until.h"

namespace tavelio::test {
namespace {

const std::string kTools = TAVELIO_TEST_TOOLS;
const std::filesystem::path kCaDir = TAVELIO_TEST_CA_DIR;

std::string from_hex(const std::string& hex) {
  std::string out;
  // "4142" becomes "AB". A digit left over at the end is ignored, and text that is not hex makes
  // stoi throw.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Empty parts are kept, the last one too: "a,,b," gives "a", "", "b" and "". A request line with
// an empty column thus still has its seven fields.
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
  // The control socket: the server's end, open across its exec, stays
  // closed in every other program the test starts.
  int control[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0)
    throw std::runtime_error("the test speech server's control socket: socketpair failed");
  const std::string port_file = (dir_ / "port").string();
  std::vector<std::string> args = {"/usr/bin/python3", kTools + "/tts_server.py",       "--cert",
                                   (kCaDir / "server.pem").string(), "--key",         (kCaDir / "server.key").string(),
                                   "--config",                     (dir_ / "config.json").string(), "--log",
                                   (dir_ / "requests.log").string(), "--port-file",   port_file,
                                   "--control-fd",                 std::to_string(control[1])};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a crashed test
    // Clears close-on-exec in the child alone, so the number passed after --control-fd is still
    // open once python3 runs.
    fcntl(control[1], F_SETFD, 0);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With no copy left in the test, release() gets an error when the server has died instead of
  // filling a socket nobody reads.
  close(control[1]);
  control_ = control[0];
  bool ended = false;
  // The wait also ends as soon as the server exits, so a failed start is reported at once, not
  // after the full minute.
  if (!wait_until([&] { return std::filesystem::exists(port_file) || (ended = waitpid(pid_, nullptr, WNOHANG) == pid_); }) ||
      ended) {
    if (ended) pid_ = -1;
    throw std::runtime_error("the test speech server did not start: no " + port_file + (ended ? ", and it ended" : " within a minute"));
  }
  port_ = std::stoi(read_bytes(port_file));
}

TtsServer::~TtsServer() {
  if (control_ >= 0) close(control_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool TtsServer::wait_held(int number) const {
  return wait_until([&] {
    for (const RecordedRequest& r : requests())
      if (r.number == number) return r.held;
    return false;
  });
}

void TtsServer::release(int number) const {
  const std::string line = "release " + std::to_string(number) + "\n";
  // No SIGPIPE from a server that died: its requests fail on their own.
  if (send(control_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
    throw std::runtime_error("the test speech server's gate: cannot release request " + std::to_string(number));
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
  std::set<int> held;
  // A line still being written, at the end, is read next time.
  std::string text = read_bytes(dir_ / "requests.log");
  // With no line feed yet, rfind gives npos, and npos + 1 is 0, so the whole text goes.
  text.erase(text.rfind('\n') + 1);
  std::istringstream log(text);
  for (std::string line; std::getline(log, line);) {
    const auto f = split(line, '\t');
    // The number of fields tells the lines apart: 3 for an answer, 2 for a held request, 7 for a
    // request. "answered", 2 and 5 mean that request 2 was answered when 5 had been received.
    if (f.size() == 3 && f[0] == "answered") answered[std::stoi(f[1])] = std::stoi(f[2]);
    if (f.size() == 2 && f[0] == "held") held.insert(std::stoi(f[1]));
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
  for (RecordedRequest& r : out) {
    // Answers and holds are logged as lines of their own, so they are matched to their requests
    // only after the whole log is read.
    if (const auto found = answered.find(r.number); found != answered.end()) r.requests_when_answered = found->second;
    r.held = held.contains(r.number);
  }
  return out;
}

std::string TtsServer::body(int number, const std::string& text) {
  // The length 4 is given because the last byte is zero, where a plain conversion of the literal
  // would stop.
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
