#include "tests/wine/wine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>
#include <cstdlib>
#include <stdexcept>

namespace tavelio::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path first_existing(std::initializer_list<const char*> candidates) {
  for (const char* c : candidates)
    if (fs::exists(c)) return c;
  throw std::runtime_error(std::string("Wine is not installed (no ") + *candidates.begin() + "): run scripts/setup_windows.sh");
}

fs::path cache_dir() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg != '\0') return fs::path(xdg) / "tavelio";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "/tmp") / ".cache" / "tavelio";
}

// An exclusive lock on a file for one scope, so that two test runs do not
// both make the prefix.
class FileLock {
 public:
  explicit FileLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path.string());
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { ::close(fd_); }

 private:
  int fd_;
};

constexpr const char* kReadyMark = "tavelio-ready";

std::atomic<bool> wine_used{false};

// The session kept between the tests' programs ends with the test program.
class SessionEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    if (wine_used) Wine::instance().end_session();
  }
};
[[maybe_unused]] ::testing::Environment* const session_end = ::testing::AddGlobalTestEnvironment(new SessionEnd);

// Runs a program to its end with no standard streams, so that what it leaves
// running holds no test's pipe open; its exit status, or -1 when it was
// killed, at the latest after `limit`.
int run_detached(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                 std::chrono::seconds limit = 120s) {
  std::vector<std::string> entries;
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (const auto& entry : entries) putenv(const_cast<char*>(entry.c_str()));
    execv(args[0], args.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

fs::path windows_build_dir() {
  if (const char* dir = std::getenv("TAVELIO_WINDOWS_BUILD"); dir != nullptr && *dir != '\0') return dir;
  return fs::path(TAVELIO_SOURCE_DIR) / "build" / "windows";
}

std::string windows_path(const fs::path& path) {
  if (!path.is_absolute()) throw std::invalid_argument("not an absolute path: " + path.string());
  std::string name = "Z:" + path.string();
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

std::string lf_lines(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  return out;
}

const Wine& Wine::instance() {
  static const Wine wine;
  return wine;
}

Wine::Wine(fs::path prefix)
    : wine_(first_existing({"/usr/lib/wine/wine64", "/usr/bin/wine64"})),
      wineserver_(first_existing({"/usr/lib/wine/wineserver64", "/usr/bin/wineserver"})),
      prefix_(std::move(prefix)) {}

Wine::Wine() : Wine(cache_dir() / "wineprefix") {
  fs::create_directories(prefix_.parent_path());
  const FileLock lock(prefix_.string() + ".lock");
  if (!fs::exists(prefix_ / kReadyMark)) make_prefix();
  wine_used = true;
}

void Wine::make_prefix() const {
  // A half-made prefix (an earlier run stopped) is made anew.
  fs::remove_all(prefix_);
  if (const int status = run_detached({wine_.string(), "wineboot", "--init"}, env(), 300s); status != 0)
    throw std::runtime_error("wineboot --init failed for " + prefix_.string() + " (status " + std::to_string(status) + ")");
  run_detached({wineserver_.string(), "--wait"}, env());
  if (!fs::exists(prefix_ / "system.reg")) throw std::runtime_error("wineboot made no prefix in " + prefix_.string());
  write_bytes(prefix_ / kReadyMark, "");
}

std::map<std::string, std::string> Wine::env() const {
  return {
      {"WINEPREFIX", prefix_.string()},
      {"WINEDEBUG", "-all"},
      // No installer of Wine's .NET or browser engine is offered.
      {"WINEDLLOVERRIDES", "mscoree,mshtml="},
      // Wine turns the command line into UTF-16 by the locale's encoding.
      {"LC_ALL", "C.UTF-8"},
  };
}


// A persistent wineserver keeps Wine's own processes (services, the desktop)
// between the tests' programs: started afresh for each, they take seconds.
// They are started here, without standard streams: a test's program that
// started them would hand them its pipes, which would then never close.
void Wine::keep_session() const {
  if (session_kept_) return;
  run_detached({wineserver_.string(), "--persistent"}, env());
  run_detached({wine_.string(), "wineboot"}, env());
  session_kept_ = true;
}

ProcessResult Wine::run(const fs::path& exe, const std::vector<std::string>& args, ProcessOptions options) const {
  // Wine's desktop belongs to the display it starts on: a program given a
  // display starts the session there itself.
  if (!options.env.contains("DISPLAY")) keep_session();
  for (const auto& [name, value] : env()) options.env.emplace(name, value);
  std::vector<std::string> argv{wine_.string(), exe.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, options);
}

void Wine::end_session() const {
  session_kept_ = false;
  ProcessOptions options;
  options.env = env();
  options.time_limit = 30s;
  run_process({wineserver_.string(), "--kill"}, options);
  run_process({wineserver_.string(), "--wait"}, options);
}

namespace {

// A copy of the shared prefix at `to`, as it is: its links (drive Z: is /,
// the user's folders lead to the Linux home) stay links.
fs::path copy_of_shared_prefix(const fs::path& to) {
  const fs::path& shared = Wine::instance().prefix();
  fs::copy(shared, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  return to;
}

}  // namespace

PrivateWinePrefix::PrivateWinePrefix() : temp_("tavelio-wineprefix-"), wine_(copy_of_shared_prefix(temp_ / "prefix")) {}

PrivateWinePrefix::~PrivateWinePrefix() { wine_.end_session(); }

fs::path PrivateWinePrefix::linux_path(const std::string& windows) const {
  if (windows.size() < 3 || (windows[0] != 'C' && windows[0] != 'c') || windows.compare(1, 2, ":\\") != 0)
    throw std::invalid_argument("not a path on drive C: " + windows);
  std::string rest = windows.substr(3);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return wine_.prefix() / "drive_c" / rest;
}

ProcessResult run_windows_tests(const std::string& filter, const std::string& display, const std::string& locale) {
  const fs::path exe = windows_build_dir() / "tests" / "windows" / "windows_tests.exe", dist = windows_build_dir() / "dist";
  if (!fs::exists(exe)) throw std::runtime_error(exe.string() + " is missing: build the target windows_tests of the Windows build");
  ProcessOptions options;
  // The libraries' DLLs are those beside tavelio.exe, and so are Tcl's and
  // Tk's script libraries.
  options.env["WINEPATH"] = windows_path(dist);
  options.env["TAVELIO_WINDOWS_DIST"] = windows_path(dist);
  options.env["TCL_LIBRARY"] = windows_path(dist / "lib" / "tcl8.6");
  options.env["TK_LIBRARY"] = windows_path(dist / "lib" / "tk8.6");
  if (!display.empty()) options.env["DISPLAY"] = display;
  if (!locale.empty()) options.env["LC_ALL"] = locale;
  // The whole suite, the voice on the device speaking its 300 sentences
  // among it, takes two minutes under Wine on a busy machine.
  options.time_limit = 10min;
  return Wine::instance().run(exe, {"--gtest_brief=1", "--gtest_filter=" + filter}, options);
}

WindowsDistCopy::WindowsDistCopy() : dir_(temp_ / "タベリオ 配布 フォルダ") {
  const fs::path dist = windows_build_dir() / "dist";
  if (!fs::exists(dist / "tavelio.exe"))
    throw std::runtime_error("no Windows build in " + dist.string() + ": run make windows first");
  fs::copy(dist, dir_, fs::copy_options::recursive);
}

}  // namespace tavelio::test
