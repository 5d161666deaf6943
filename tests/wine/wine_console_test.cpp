// tavelio.exe's commands on Wine's console: Wine run on a pseudo-terminal
// makes that terminal the console of the programs it starts, so what the
// terminal shows is what a console window would. Japanese and Hangul must
// show as such (not as boxes), standard error too, and a command started by
// cmd.exe must hand the console back for the next command; with redirection
// the file gets the bytes Linux writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/dist_copy.h"
#include "tests/support/process.h"
#include "tests/wine/wine.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Wine;

struct ConsoleRun {
  int exit_code = -1;
  std::string shown;  // the terminal's text, control sequences taken out
};

// The terminal's output as text: a cursor step right (how Wine's console
// moves over blanks) becomes spaces, every other control sequence and CR
// goes.
std::string terminal_text(const std::string& raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') continue;
    if (raw[i] != '\x1b') {
      out += raw[i];
      continue;
    }
    if (i + 1 < raw.size() && raw[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < raw.size() && !(raw[end] >= 0x40 && raw[end] <= 0x7E)) ++end;
      if (end < raw.size() && raw[end] == 'C') {
        const std::string count = raw.substr(i + 2, end - i - 2);
        out.append(count.empty() ? 1 : std::stoul(count), ' ');
      }
      i = end;
    } else if (i + 1 < raw.size() && raw[i + 1] == ']') {
      while (i < raw.size() && raw[i] != '\a') ++i;  // a title: up to BEL
    } else {
      ++i;
    }
  }
  return out;
}

// The text without any white space, so that where the console wrapped or
// padded a line does not matter.
std::string compact(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\t') out += c;
  return out;
}

// Runs `args` (the Windows program first) with Wine on a fresh
// pseudo-terminal of 200 columns, in `dir`, with standard input from
// `input` when given (and the terminal otherwise).
ConsoleRun run_on_console(const std::vector<std::string>& args, const fs::path& dir, const std::optional<fs::path>& input) {
  std::vector<std::string> argv{Wine::instance().loader().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  winsize size{};
  size.ws_row = 50;
  size.ws_col = 200;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    for (const auto& [name, value] : Wine::instance().env()) setenv(name.c_str(), value.c_str(), 1);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (input) {
      const int fd = ::open(input->c_str(), O_RDONLY);
      if (fd < 0 || dup2(fd, 0) < 0) _exit(126);
    }
    std::vector<char*> c_args;
    for (auto& a : argv) c_args.push_back(a.data());
    c_args.push_back(nullptr);
    execv(c_args[0], c_args.data());
    _exit(127);
  }
  ConsoleRun run;
  std::string raw;
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  bool exited = false;
  int status = 0;
  // Read until the program has ended and the terminal has been quiet for a
  // moment after it (what Wine's console still had to draw).
  for (;;) {
    pollfd p{master, POLLIN, 0};
    const int ready = ::poll(&p, 1, exited ? 300 : 50);
    if (ready > 0) {
      char block[4096];
      const ssize_t n = ::read(master, block, sizeof block);
      if (n > 0) {
        raw.append(block, static_cast<std::size_t>(n));
        continue;
      }
      if (exited) break;  // the terminal closed
    } else if (exited) {
      break;
    }
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) exited = true;
    if (!exited && std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    if (exited && std::chrono::steady_clock::now() >= deadline) break;
  }
  ::close(master);
  run.exit_code = exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.shown = terminal_text(raw);
  return run;
}

class WineConsole : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    windows_app = new test::WindowsDistCopy;
    linux_app = new test::DistCopy;
    // The Wine session, started now without a terminal: Wine's own
    // processes started by a run on the terminal would keep it open.
    Wine::instance().run(windows_app->program(), {"--version"});
  }
  static void TearDownTestSuite() {
    delete windows_app;
    delete linux_app;
  }

  static std::string on_linux(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv{linux_app->program()};
    argv.insert(argv.end(), args.begin(), args.end());
    test::ProcessOptions options;
    options.input = input;
    const auto r = test::run_process(argv, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
  }

  static fs::path input_file(const std::string& name, const std::string& text) {
    const fs::path file = windows_app->dir() / name;
    test::write_bytes(file, text);
    return file;
  }

  static inline test::WindowsDistCopy* windows_app = nullptr;
  static inline test::DistCopy* linux_app = nullptr;
};

TEST_F(WineConsole, CommandsShowJapaneseAndHangul) {
  const struct {
    const char* command;
    std::string input;
  } cases[] = {
      {"reading", "私は学校へ行く。東京タワーへ"},
      {"hangul", "きょうは\u3000いいてんきです。ぴゃっ"},
      {"chunk", "안녕하세요。ありがとう"},
  };
  for (const auto& c : cases) {
    const std::string expected = on_linux({c.command}, c.input);
    const fs::path in = input_file("in.txt", c.input);
    const ConsoleRun run = run_on_console({windows_app->program().string(), c.command}, windows_app->dir(), in);
    EXPECT_EQ(run.exit_code, 0) << c.command;
    EXPECT_NE(compact(run.shown).find(compact(expected)), std::string::npos)
        << c.command << ": the console shows\n" << run.shown << "\ninstead of\n" << expected;
  }
}

TEST_F(WineConsole, ConvertShowsItsMessageBlocks) {
  const fs::path in = input_file("変換 する.txt", "東京へ行く。");
  const fs::path linux_input = linux_app->dir() / "変換 する.txt";
  test::write_bytes(linux_input, "東京へ行く。");
  const std::string expected = on_linux({"convert", "--voice", "none", linux_input.string()}, "");
  ASSERT_FALSE(expected.empty());
  const ConsoleRun run = run_on_console(
      {windows_app->program().string(), "convert", "--voice", "none", test::windows_path(in)}, windows_app->dir(), std::nullopt);
  EXPECT_EQ(run.exit_code, 0);
  // Line by line, any that names the file aside (its path differs).
  const std::string shown = compact(run.shown);
  std::size_t start = 0;
  for (std::size_t end; (end = expected.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = expected.substr(start, end - start);
    if (line.find(linux_input.string()) != std::string::npos) continue;
    EXPECT_NE(shown.find(compact(line)), std::string::npos) << line << ": the console shows\n" << run.shown;
  }
}

TEST_F(WineConsole, StandardErrorShowsTooInOrder) {
  const fs::path in = input_file("bad.txt", "\x82\xA0");
  const ConsoleRun run = run_on_console({windows_app->program().string(), "reading"}, windows_app->dir(), in);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.shown.find("tavelio: standard input is not UTF-8"), std::string::npos) << run.shown;
}

TEST_F(WineConsole, CmdRunsTheNextCommandAndRedirectsBytesUnchanged) {
  const std::string hiragana = "きょうは\u3000いいてんき\nです。";
  input_file("in.txt", hiragana);
  const std::string hangul = on_linux({"hangul"}, hiragana);
  const ConsoleRun shown = run_on_console({"cmd", "/c", "tavelio.exe hangul < in.txt & echo next-line"}, windows_app->dir(), std::nullopt);
  EXPECT_EQ(shown.exit_code, 0);
  const std::string text = compact(shown.shown);
  const std::size_t at = text.find(compact(hangul));
  EXPECT_NE(at, std::string::npos) << "the console shows\n" << shown.shown;
  EXPECT_NE(text.find("next-line", at == std::string::npos ? 0 : at), std::string::npos) << shown.shown;

  const ConsoleRun redirected =
      run_on_console({"cmd", "/c", "tavelio.exe hangul < in.txt > out.txt & echo next-line"}, windows_app->dir(), std::nullopt);
  EXPECT_EQ(redirected.exit_code, 0);
  EXPECT_NE(redirected.shown.find("next-line"), std::string::npos) << redirected.shown;
  EXPECT_EQ(test::read_bytes(windows_app->dir() / "out.txt"), hangul);
}

}  // namespace
}  // namespace tavelio
