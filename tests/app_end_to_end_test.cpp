// The real program, started from a copy of build/dist/, driven through
// Tk's send as a user would drive it: what the pane shows, what the
// program prints, what lands in save/.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "app/help_text.h"
#include "app/tk_interp.h"
#include "convert/messages.h"
#include "convert/speech_stage.h"
#include "platform/directory_lock.h"
#include "tests/support/dist_copy.h"
#include "tests/support/docx_fixtures.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/golden_case.h"
#include "tests/support/mpeg_frames.h"
#include "tests/support/process.h"
#include "tests/support/running_program.h"
#include "tests/support/tts_server.h"
#include "tests/support/wait_until.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::Remote;
using test::RunningProgram;

TEST(EndToEnd, AUserConvertsAFileInTheRealWindow) {
  test::DistCopy app;
  test::TtsServer server;
  test::FakeLauncher launcher;
  auto env = server.env();
  env["PATH"] = launcher.path_variable();
  const test::GoldenCase golden = test::golden_case("kana-lines");
  const fs::path input = app.dir() / "my text.txt";
  test::write_bytes(input, golden.input);

  RunningProgram program(app, env);
  Remote window(program.pid());
  EXPECT_EQ(window.send("wm title ."), "Tavelio v2.1");
  EXPECT_EQ(window.pane(), help_text());

  window.send(".button1 invoke");  // nothing chosen yet
  ASSERT_TRUE(window.wait_for_top(no_file_error()));

  // The user types into the pane; the text stays below new messages.
  window.send("focus -force .frame.box; .frame.box mark set insert end; update; event generate .frame.box <KeyPress> -keysym z; update");
  EXPECT_TRUE(window.pane().ends_with("z"));

  window.send("proc ::tk_getOpenFile args {return {" + input.string() + "}}");
  window.send(".button3 invoke");
  EXPECT_EQ(window.send(".box_s get"), input.string());
  window.send(".button1 invoke");
  ASSERT_TRUE(window.wait_for_top(speech_notice()));
  EXPECT_EQ(window.pane(), speech_notice() + generating_banner() + result_block(ResultKind::hangul, *golden.hangul) +
                               result_block(ResultKind::hiragana, *golden.hiragana) + no_file_error() + help_text() + "z");

  window.send(".button2 invoke");
  EXPECT_EQ(launcher.wait_for_calls(1), std::vector<std::vector<std::string>>{{(app.dir() / "save" / "sound.mp3").string()}});

  // A picture of the window for a person to look at, newest messages in view.
  window.send(".frame.box see 1.0; update");
  const fs::path shots = fs::path(TAVELIO_DIST_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  test::run_process({"/usr/bin/import", "-window", "root", (shots / "main_window.png").string()});

  window.send("after 10 {destroy .}");
  EXPECT_EQ(program.wait_exit(10s), 0);
  EXPECT_EQ(program.printed(), "initial file: \n押したキー：Z\ninitial file: " + input.string() + "\n" + golden.diagnostics);
  EXPECT_EQ(test::independent_read_docx({app.dir() / "save" / "hiragana.docx", app.dir() / "save" / "hangul.docx"}),
            (std::vector<std::vector<std::string>>{{*golden.hiragana}, {*golden.hangul}}));
}

// With no speech server anywhere (the online voices pointed where nothing
// listens), "端末" gives the whole job, sound included: the voice on the
// device needs no connection.
TEST(EndToEnd, TheDeviceVoiceConvertsWithNoServerAtAll) {
  test::DistCopy app;
  const fs::path input = app.dir() / "text.txt";
  test::write_bytes(input, "私は学校へ行く。\n東京タワーへ\n");

  RunningProgram program(app, test::no_speech_server_env());
  Remote window(program.pid());
  window.send("proc ::tk_getOpenFile args {return {" + input.string() + "}}");
  window.send(".button3 invoke");
  window.send(".r_button6 invoke");
  EXPECT_EQ(window.send("set var"), "2");
  window.send(".button1 invoke");
  ASSERT_TRUE(window.wait_for_top(speech_notice()));
  const std::string hangul = test::independent_read_docx(app.dir() / "save" / "hangul.docx").at(0);
  EXPECT_TRUE(window.pane().starts_with(speech_notice() + generating_banner() + result_block(ResultKind::hangul, hangul)))
      << window.pane();
  const test::MpegStream mp3 = test::read_mpeg_frames(test::read_bytes(app.dir() / "save" / "sound.mp3"));
  EXPECT_EQ(mp3.error, "") << mp3;
  EXPECT_GT(mp3.seconds(), 2.0) << mp3;

  window.send("after 10 {destroy .}");
  EXPECT_EQ(program.wait_exit(10s), 0);
}

// Another program's job holds the directory: the window says that its job
// waits, in the pane, and converts once the other has ended.
TEST(EndToEnd, AJobThatWaitsForAnotherSaysSoInThePane) {
  test::DistCopy app;
  test::TtsServer server;
  const fs::path input = app.dir() / "in.txt";
  test::write_bytes(input, "かな");
  auto held = DirectoryLock::acquire(app.dir());
  ASSERT_TRUE(held);

  RunningProgram program(app, server.env());
  Remote window(program.pid());
  window.send("proc ::tk_getOpenFile args {return {" + input.string() + "}}");
  window.send(".button3 invoke");
  window.send(".button1 invoke");
  ASSERT_TRUE(window.wait_for_top(lock_wait_notice()));
  EXPECT_FALSE(fs::exists(app.dir() / "replace.txt"));
  held.reset();
  ASSERT_TRUE(window.wait_for_top(speech_notice()));
  EXPECT_TRUE(window.pane().find(result_block(ResultKind::hiragana, "かな") + lock_wait_notice()) != std::string::npos);
  window.send("after 10 {destroy .}");
  EXPECT_EQ(program.wait_exit(10s), 0);
}

// A termination signal while the window's job fetches the sound closes the
// window as its close button does: the job stops, its part file goes, the
// earlier sound stays, and the exit status tells the signal.
TEST(EndToEnd, ATerminationSignalClosesTheWindowAndItsJobCleanly) {
  test::DistCopy app;
  test::TtsServer server(R"({"silent": [1]})");  // the first part never comes
  auto env = server.env();
  env["TAVELIO_SPEECH_CACHE"] = "off";
  const fs::path input = app.dir() / "in.txt", sound = app.dir() / "save" / "sound.mp3";
  test::write_bytes(input, "かな");
  fs::create_directories(sound.parent_path());
  test::write_bytes(sound, "earlier");

  RunningProgram program(app, env);
  Remote window(program.pid());
  window.send("proc ::tk_getOpenFile args {return {" + input.string() + "}}");
  window.send(".button3 invoke");
  window.send(".button1 invoke");
  ASSERT_TRUE(test::wait_until([&] { return !server.requests().empty(); }));
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.wait_exit(30s), 128 + SIGTERM);
  EXPECT_EQ(test::read_bytes(sound), "earlier");
  for (const auto& e : fs::directory_iterator(sound.parent_path()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "left behind: " << e.path();
}

// The result blocks, newest first, alternate Hangul and hiragana: two jobs
// that overlapped would have put two of a kind next to each other.
bool results_alternate(const std::string& pane) {
  const std::string hangul = "ハングルへの変換結果", hiragana = "ひらがなへの変換結果";
  std::size_t at = 0, found = 0;
  for (;;) {
    const std::size_t h = pane.find(hangul, at), k = pane.find(hiragana, at);
    if (h == std::string::npos && k == std::string::npos) return found > 0 && found % 2 == 0;
    const bool is_hangul = h < k;
    if (is_hangul != (found % 2 == 0)) return false;
    at = std::min(h, k) + 1;
    ++found;
  }
}

TEST(EndToEnd, AutoModeConvertsAndPlaysEverySaveOfAnotherProgram) {
  test::DistCopy app;
  test::TtsServer server;
  test::FakeLauncher launcher;
  auto env = server.env();
  env["PATH"] = launcher.path_variable();
  fs::create_directories(app.dir() / "docs");
  const fs::path input = app.dir() / "docs" / "auto.txt";
  test::write_bytes(input, "かな");
  const auto save = [&](const std::string& script) {
    ASSERT_EQ(test::run_process({"/bin/sh", "-c", script, "sh", input.string()}).exit_code, 0);
  };
  const auto wait_for_plays = [&](std::size_t n) {
    for (int i = 0; i < 1500 && launcher.calls().size() < n; ++i) std::this_thread::sleep_for(40ms);
    return launcher.calls().size();
  };

  RunningProgram program(app, env);
  Remote window(program.pid());
  window.send("proc ::tk_getOpenFile args {return {" + input.string() + "}}");
  window.send(".button3 invoke");
  window.send(".check_box1 invoke");  // the watch is in place when this returns

  save("printf 'ねこ' > \"$1\"");
  EXPECT_EQ(wait_for_plays(1), 1u);
  EXPECT_TRUE(window.wait_for_top(speech_notice()));
  EXPECT_EQ(launcher.calls().back(), std::vector<std::string>{(app.dir() / "save" / "sound.mp3").string()});
  EXPECT_EQ(test::independent_read_docx(app.dir() / "save" / "hangul.docx"), std::vector<std::string>{"네코"});
  // The next save, in the same second or a later one: a repeat of a second
  // is looked at again once that second is over.
  save("printf 'いぬ' > \"$1\"");
  EXPECT_EQ(wait_for_plays(2), 2u) << "once per save";
  EXPECT_EQ(test::independent_read_docx(app.dir() / "save" / "hangul.docx"), std::vector<std::string>{"이누"});

  // A thousand rapid saves and one more: one job at a time, and the last
  // save is what hangul.docx holds at the end.
  save("i=0; while [ $i -lt 1000 ]; do printf 'とり' > \"$1\"; i=$((i+1)); done; printf 'さかな' > \"$1\"");
  bool last_converted = false;
  for (int i = 0; i < 1500 && !last_converted; ++i) {
    std::this_thread::sleep_for(40ms);
    try {
      last_converted = test::independent_read_docx(app.dir() / "save" / "hangul.docx") == std::vector<std::string>{"사카나"};
    } catch (const std::exception&) {
    }
  }
  EXPECT_TRUE(last_converted);
  // Until the pane stays the same for two seconds: the last job has ended.
  std::string pane = window.pane();
  for (int quiet = 0, i = 0; quiet < 20 && i < 600; ++i) {
    std::this_thread::sleep_for(100ms);
    const std::string now = window.pane();
    quiet = now == pane ? quiet + 1 : 0;
    pane = now;
  }
  EXPECT_TRUE(results_alternate(pane));

  window.send("after 10 {destroy .}");
  EXPECT_EQ(program.wait_exit(10s), 0) << "closing ends the program with the watcher running";
  const std::string printed = program.printed();
  EXPECT_NE(printed.find("auto mode: on\nauto.txt changed\n"), std::string::npos) << printed;
}

// Closing the window while the file dialog is open is an ordinary close:
// the program ends with status 0 and says nothing, whether Tk closes the
// window or the window manager asks it to, and also when the dialog had
// been opened and cancelled before (Tk then used to reuse a dialog that no
// longer noticed the close, and the program never ended).
TEST(EndToEnd, ClosingTheWindowDuringTheFileDialogIsAnOrdinaryClose) {
  const std::string dialog_shown = "expr {[winfo exists .__tk_filedialog] && [winfo ismapped .__tk_filedialog]}";
  for (const bool window_manager : {false, true}) {
    for (const bool opened_before : {false, true}) {
      SCOPED_TRACE(std::string(window_manager ? "the window manager's close" : "Tk's close") +
                   (opened_before ? ", dialog opened before" : ""));
      test::DistCopy app;
      RunningProgram program(app, {});
      Remote window(program.pid());
      if (opened_before) {
        window.send("after 10 {.button3 invoke}");
        ASSERT_TRUE(window.wait_for(dialog_shown, "1"));
        window.send("after 10 {.__tk_filedialog.contents.f2.cancel invoke}");
        ASSERT_TRUE(window.wait_for(dialog_shown, "0"));
      }
      window.send("after 10 {.button3 invoke}");
      ASSERT_TRUE(window.wait_for(dialog_shown, "1"));
      if (window_manager)
        window.close_as_window_manager();
      else
        window.send("after 10 {destroy .}");
      EXPECT_EQ(program.wait_exit(15s), 0);
      EXPECT_EQ(program.errors(), "");
    }
  }
}

// Without icon.ico its folder is no application directory: the program
// keeps its files in the user's folders (temporary ones here), as an
// installed program whose icon is missing would.
TEST(EndToEnd, MissingIconStartsWithoutIcon) {
  test::DistCopy app;
  fs::remove(app.dir() / "icon.ico");
  const fs::path data = app.dir() / "xdg-data", cache = app.dir() / "xdg-cache";
  RunningProgram program(app, {{"XDG_DATA_HOME", data.string()}, {"XDG_CACHE_HOME", cache.string()}});
  Remote window(program.pid());
  EXPECT_EQ(window.send("lsearch -glob [image names] tavelio_icon*"), "-1");
  EXPECT_TRUE(fs::is_directory(data / "tavelio" / "save"));
  EXPECT_FALSE(fs::exists(app.dir() / "save"));
  window.send("after 10 {destroy .}");
  EXPECT_EQ(program.wait_exit(10s), 0);
}

// The desktop entry's command line for `file`, as a file manager runs it
// for "Open with Tavelio": its Exec key split at spaces, "tavelio" the
// program of `app` and %f the file's name.
std::vector<std::string> open_with_command(const test::DistCopy& app, const fs::path& file) {
  const std::string entry = test::read_bytes(fs::path(TAVELIO_SOURCE_DIR) / "linux" / "tavelio.desktop");
  const auto at = entry.find("\nExec=") + 6;
  std::istringstream exec(entry.substr(at, entry.find('\n', at) - at));
  std::vector<std::string> command;
  for (std::string word; exec >> word;)
    command.push_back(word == "tavelio" ? app.program() : word == "%f" ? file.string() : word);
  return command;
}

// Opened with Tavelio, a file is chosen exactly as the file dialog chooses
// one: shown in the path field, auto mode offered, the text remembered from
// another file forgotten; and nothing is converted until asked.
TEST(EndToEnd, OpenWithTavelioStartsTheWindowWithTheFileChosen) {
  test::DistCopy app;
  test::TtsServer server;
  const test::GoldenCase golden = test::golden_case("kana-lines");
  const fs::path input = app.dir() / "開く テキスト.txt";
  test::write_bytes(input, golden.input);
  test::write_bytes(app.dir() / "before_text.txt", "the text of a file chosen before");

  const std::vector<std::string> command = open_with_command(app, input);
  ASSERT_EQ(command.front(), app.program());
  RunningProgram program(app, server.env(), {command.begin() + 1, command.end()});
  Remote window(program.pid());
  EXPECT_EQ(window.send(".box_s get"), input.string());
  EXPECT_EQ(window.send(".check_box1 cget -state"), "active");
  EXPECT_FALSE(fs::exists(app.dir() / "before_text.txt"));
  EXPECT_EQ(window.pane(), help_text());
  EXPECT_FALSE(fs::exists(app.dir() / "save" / "hangul.docx"));

  window.send(".button1 invoke");
  ASSERT_TRUE(window.wait_for_top(speech_notice()));
  EXPECT_EQ(test::independent_read_docx(app.dir() / "save" / "hangul.docx"), std::vector<std::string>{*golden.hangul});
  window.send("after 10 {destroy .}");
  EXPECT_EQ(program.wait_exit(10s), 0);
  EXPECT_TRUE(program.printed().starts_with("initial file: \ninitial file: " + input.string() + "\n")) << program.printed();
}

}  // namespace
}  // namespace tavelio

namespace tavelio {
namespace {

[[maybe_unused]] long resident_kib(pid_t pid) {
  const std::string status = test::read_bytes("/proc/" + std::to_string(pid) + "/status");
  const auto at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

// Each job runs on a thread of its own; what Tcl keeps for a thread that
// posted to the window (about 16 KB) must go with the thread. The pane's own
// growth, about 1.5 KB per no-file block, stays.
TEST(EndToEnd, JobsLeaveNoMemoryBehind) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers hold freed memory back on purpose";
#else
  test::DistCopy app;
  test::RunningProgram program(app, {});
  test::Remote window(program.pid());
  std::size_t total = 0;
  const auto jobs = [&](int n) {
    total += static_cast<std::size_t>(n);
    // Clicks a few milliseconds apart: each no-file job has ended before the
    // next click, so none merges into a waiting request.
    window.send("for {set i 0} {$i < " + std::to_string(n) + "} {incr i} {.button1 invoke; after 5; update}");
    // Every job has shown its block once the pane holds all of them.
    std::string pane;
    for (int i = 0; i < 600; ++i) {
      pane = window.pane();
      std::size_t blocks = 0;
      for (auto at = pane.find("ファイルを右上"); at != std::string::npos; at = pane.find("ファイルを右上", at + 1)) ++blocks;
      if (blocks >= total) break;
      std::this_thread::sleep_for(50ms);
    }
  };
  jobs(50);  // the allocator's and Tk's first growth
  const long before = resident_kib(program.pid());
  jobs(300);
  const long grown = resident_kib(program.pid()) - before;
  EXPECT_LT(grown, 300 * 6) << "KiB for 300 jobs";
  window.send("after 10 {destroy .}");
  EXPECT_EQ(program.wait_exit(10s), 0);
#endif
}

}  // namespace
}  // namespace tavelio
