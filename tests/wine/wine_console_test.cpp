// tavelio.exe's commands on Wine's console: Wine run on a pseudo-terminal
// makes that terminal the console of the programs it starts, so what the
// terminal shows is what a console window would. Japanese and Hangul must
// show as such (not as boxes), standard error too, and a command started by
// cmd.exe must hand the console back for the next command; with redirection
// the file gets the bytes Linux writes. Typed at cmd's prompt, `tavelio` is
// tavelio.com, which cmd waits for: the typed text goes to the command, its
// output comes before the next prompt, and ERRORLEVEL is its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/dist_copy.h"
#include "tests/support/process.h"
#include "tests/support/wait_until.h"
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

// A file of /proc as it reads now; empty when its process has gone.
std::string proc_file(const fs::path& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char block[4096];
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) text.append(block, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// The processes whose command line holds `text`: Wine shows a Windows
// process's own command line as the Linux process's.
std::vector<fs::path> processes_named(const std::string& text) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error))
    if (proc_file(entry.path() / "cmdline").find(text) != std::string::npos) found.push_back(entry.path());
  return found;
}

// Whether the process /proc/N `process` has `library` loaded: it has run.
bool has_loaded(const fs::path& process, const std::string& library) {
  return proc_file(process / "maps").find(library + "\n") != std::string::npos;
}

// cmd.exe under Wine on a pseudo-terminal of its own, typed into as a
// person types into a console window: what is typed reaches the console as
// keys, and the terminal shows what the window would.
class CmdSession {
 public:
  // Starts `wine cmd` in `dir`, with `env` added to Wine's, and waits until
  // it reads its first command. Throws when it never does.
  CmdSession(const fs::path& dir, const std::map<std::string, std::string>& env = {}) {
    winsize size{};
    size.ws_row = 200;  // no scrolling within a test: what scrolls may be drawn again
    size.ws_col = 200;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      for (const auto& [name, value] : Wine::instance().env()) setenv(name.c_str(), value.c_str(), 1);
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      if (chdir(dir.c_str()) != 0) _exit(126);
      std::string wine = Wine::instance().loader().string(), cmd = "cmd";
      char* args[] = {wine.data(), cmd.data(), nullptr};
      execv(args[0], args);
      _exit(127);
    }
    // Nothing is typed before Wine's console has taken the terminal out of
    // line mode (as cmd first reads, after its prompt): the terminal would
    // turn Enter into Ctrl+J. The terminal's mode is read and set through
    // the master: Linux applies it to the terminal's own side.
    termios mode{};
    const bool raw_mode =
        test::wait_until([&] { return tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) == 0; }, 90s);
    if (!raw_mode) {
      end();
      throw std::runtime_error("Wine's console never took the terminal");
    }
    // It leaves the terminal's signal keys on, so Ctrl+Z would never reach
    // it (the terminal would take it for "suspend"); off, it comes as the
    // key, as in a console window.
    mode.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    tcsetattr(master_, TCSANOW, &mode);
    // A prompt of its own, told apart from everything else on the screen
    // (the typed command shows "$G", not ">"): kPrompt.
    enter("prompt tavelio-test$G\r");
  }
  CmdSession(const CmdSession&) = delete;
  CmdSession& operator=(const CmdSession&) = delete;
  ~CmdSession() {
    type("exit\r");
    end();
  }

  // Types `keys` (Enter is "\r", as a terminal sends it) and waits for
  // cmd's next prompt; what the terminal showed from the typing up to that
  // prompt, as text. A prompt that never comes fails the test.
  std::string enter(std::string_view keys) {
    const std::size_t from = raw_.size();
    type(keys);
    const bool prompted = read_until(from, kPrompt);
    std::string shown = terminal_text(raw_.substr(from));
    if (!prompted) ADD_FAILURE() << "no prompt after typing " << keys << "; the terminal shows\n" << shown;
    return shown.substr(0, shown.find(kPrompt));
  }

  // `echo %ERRORLEVEL%`'s answer: the last command's exit status as cmd saw it.
  std::string errorlevel() {
    constexpr std::string_view kSaid = "errorlevel=";
    const std::string shown = enter("echo errorlevel=%ERRORLEVEL%\r");
    const std::size_t at = shown.rfind(kSaid);
    if (at == std::string::npos) return "(none in " + shown + ")";
    const std::size_t start = at + kSaid.size();
    return shown.substr(start, shown.find('\n', start) - start);
  }

 private:
  static constexpr const char* kPrompt = "tavelio-test>";

  // Reads what the terminal shows until `text` is in it from raw byte
  // `from` on; false when it is not within the deadline, or cmd ended.
  bool read_until(std::size_t from, std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (terminal_text(raw_.substr(from)).find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char block[4096];
      const ssize_t n = ::read(master_, block, sizeof block);
      if (n <= 0) return false;
      raw_.append(block, static_cast<std::size_t>(n));
    }
    return true;
  }

  // Waits a while for cmd to end (after "exit"), then ends it.
  void end() {
    const bool ended = test::wait_until([this] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 20s);
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
  }

  void type(std::string_view keys) {
    while (!keys.empty()) {
      const ssize_t n = ::write(master_, keys.data(), keys.size());
      if (n <= 0) return;
      keys.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int master_ = -1;
  std::string raw_;
};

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

// The reason for tavelio.com: typed at cmd's prompt (tavelio.exe alone is a
// windowed program, which cmd would not wait for), the command gets the
// lines typed after it up to Ctrl+Z and Enter, read as text whatever the
// console's code page, and its output shows before cmd's next prompt.
TEST_F(WineConsole, TypedAtCmdsPromptACommandReadsTheTypedLinesAndCmdWaitsForIt) {
  const struct {
    const char* command;
    std::vector<std::string> lines;
  } cases[] = {
      {"reading", {"私は学校へ行く。", "東京タワーへ"}},
      {"hangul", {"きょうは\u3000いいてんきです。", "ぴゃっ"}},
      {"chunk", {"안녕하세요。ありがとう"}},
  };
  CmdSession cmd(windows_app->dir());
  for (const auto& c : cases) {
    std::string keys = std::string("tavelio ") + c.command + "\r", text;
    for (const std::string& line : c.lines) {
      keys += line + "\r";
      text += line + "\n";
    }
    const std::string expected = on_linux({c.command}, text);
    const std::string shown = cmd.enter(keys + "\x1a\r");
    EXPECT_NE(compact(shown).find(compact(expected)), std::string::npos)
        << c.command << ": before the next prompt the console shows\n" << shown << "\ninstead of\n" << expected;
    EXPECT_EQ(cmd.errorlevel(), "0") << c.command;
  }
}

// Arguments pass through tavelio.com as typed (quoted names with spaces and
// Japanese), and ERRORLEVEL is tavelio.exe's exit status.
TEST_F(WineConsole, ErrorlevelIsTheCommandsExitStatus) {
  input_file("古い 版.txt", "東京へ行く。\n");
  input_file("新しい 版.txt", "東京へ行く。大阪も。\n");
  test::write_bytes(linux_app->dir() / "old.txt", "東京へ行く。\n");
  test::write_bytes(linux_app->dir() / "new.txt", "東京へ行く。大阪も。\n");
  const std::string added = on_linux({"changes", (linux_app->dir() / "old.txt").string(), (linux_app->dir() / "new.txt").string()}, "");
  ASSERT_FALSE(added.empty());
  const struct {
    const char* command;
    const char* status;
    std::string shown;  // on the screen before the next prompt
  } cases[] = {
      {"tavelio --version", "0", on_linux({"--version"}, "")},
      {"tavelio changes \"古い 版.txt\" \"新しい 版.txt\"", "0", added},
      {"tavelio changes \"古い 版.txt\" missing.txt", "1", "tavelio:"},
      {"tavelio reading extra", "2", "tavelio: reading takes no arguments (see --help)"},
      {"tavelio frobnicate", "2", "tavelio: unknown command 'frobnicate'"},
  };
  CmdSession cmd(windows_app->dir());
  for (const auto& c : cases) {
    const std::string shown = cmd.enter(std::string(c.command) + "\r");
    EXPECT_NE(compact(shown).find(compact(c.shown)), std::string::npos) << c.command << ": the console shows\n" << shown;
    EXPECT_EQ(cmd.errorlevel(), c.status) << c.command;
  }
}

// Input that is not UTF-8 is refused; in a console whose code page is
// another (932 on Japanese Windows, where cmd's own text comes as
// Shift_JIS), the message says how to give UTF-8. Wine's type re-encodes
// its file at code page 65001 (the bytes become U+FFFD), so only 932 pipes
// it; a redirected file comes as it is.
TEST_F(WineConsole, InputNotUtf8IsRefusedWithAdviceAtOtherCodePages) {
  input_file("sjis.txt", "\x82\xA0\x82\xA2");  // "あい" in Shift_JIS
  const struct {
    const char* code_page;
    const char* command;
    bool advice;
  } cases[] = {
      {"932", "type sjis.txt | tavelio reading", true},
      {"932", "tavelio reading < sjis.txt", true},
      {"65001", "tavelio reading < sjis.txt", false},
  };
  CmdSession cmd(windows_app->dir());
  for (const auto& c : cases) {
    cmd.enter(std::string("chcp ") + c.code_page + "\r");
    const std::string shown = cmd.enter(std::string(c.command) + "\r");
    const std::string what = std::string(c.command) + " at code page " + c.code_page;
    EXPECT_NE(shown.find("tavelio: standard input is not UTF-8"), std::string::npos) << what << ": the console shows\n" << shown;
    EXPECT_EQ(shown.find("code page is 932: run chcp 65001 first") != std::string::npos, c.advice) << what << "\n" << shown;
    EXPECT_EQ(cmd.errorlevel(), "1") << what;
  }
}

// Found on PATH from another folder, redirected both ways: the file gets
// the bytes the Linux program writes, and the console nothing.
TEST_F(WineConsole, RedirectedThroughCmdTheOutputIsLinuxsByteForByte) {
  const test::TempDir work;
  const struct {
    const char* command;
    std::string input;
  } cases[] = {
      {"hangul", "きょうは\u3000いいてんき\nです。ぴゃっ\n"},
      {"reading", "私は学校へ行く。\r\n東京タワーへ"},
      {"chunk", "안녕하세요。ありがとう。\n"},
  };
  CmdSession cmd(work.path(), {{"WINEPATH", test::windows_path(windows_app->dir())}});
  for (const auto& c : cases) {
    test::write_bytes(work.path() / "in.txt", c.input);
    fs::remove(work.path() / "out.txt");
    const std::string shown = cmd.enter(std::string("tavelio ") + c.command + " < in.txt > out.txt\r");
    const std::string expected = on_linux({c.command}, c.input);
    EXPECT_EQ(compact(shown).find(compact(expected)), std::string::npos) << c.command << ": on the console\n" << shown;
    EXPECT_EQ(cmd.errorlevel(), "0") << c.command << "\n" << shown;
    ASSERT_TRUE(fs::exists(work.path() / "out.txt")) << c.command << ": the console shows\n" << shown;
    EXPECT_EQ(test::read_bytes(work.path() / "out.txt"), expected) << c.command;
  }
}

// Killed (by a caller's time limit, say), tavelio.com takes the tavelio.exe
// it started with it: left behind, that would hold the caller's pipes open
// and wait on for input that no one sends any more.
TEST_F(WineConsole, TavelioExeEndsWithTheTavelioComThatStartedIt) {
  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  const pid_t launcher = fork();
  ASSERT_GE(launcher, 0);
  if (launcher == 0) {
    for (const auto& [name, value] : Wine::instance().env()) setenv(name.c_str(), value.c_str(), 1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (dup2(input[0], 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(126);
    std::string wine = Wine::instance().loader().string(), program = (windows_app->dir() / "tavelio.com").string(), command = "reading";
    char* args[] = {wine.data(), program.data(), command.data(), nullptr};
    execv(args[0], args);
    _exit(127);
  }
  ::close(input[0]);
  const std::string child = test::windows_path(windows_app->dir() / "tavelio.exe");
  // Running, not just made: tavelio.com makes it suspended and puts it in
  // the job that ends it before it lets it run.
  const bool started = test::wait_until([&] {
    const auto found = processes_named(child);
    return found.size() == 1 && has_loaded(found[0], "tk86.dll");
  }, 60s);
  kill(launcher, SIGKILL);
  waitpid(launcher, nullptr, 0);
  EXPECT_TRUE(started) << "tavelio.com started no " << child;
  EXPECT_TRUE(test::wait_until([&] { return processes_named(child).empty(); }, 30s)) << child << " still runs";
  ::close(input[1]);
}

}  // namespace
}  // namespace tavelio
