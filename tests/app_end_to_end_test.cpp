// The real program, started from a copy of build/dist/, driven through
// Tk's send as a user would drive it: what the pane shows, what the
// program prints, what lands in save/.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

#include "app/help_text.h"
#include "app/tk_interp.h"
#include "convert/messages.h"
#include "platform/directory_lock.h"
#include "program/version.h"
#include "speech/speech_stage.h"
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
  EXPECT_EQ(window.send("wm title ."), version_num);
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

// A job that outlives the window's close: a step of a job that cannot be
// stopped half-way, here KAKASI reading its table of variant kanji from a
// FIFO that the test holds open without writing (as a dictionary on a
// share that stopped answering would hold it). The program ends all the
// same, the close's grace after it, saying so on standard error; the job
// has written nothing.
TEST(EndToEnd, AJobStillRunningAfterTheCloseIsLeftBehind) {
  test::DistCopy app;
  const fs::path input = app.dir() / "in.txt", table = app.dir() / "itaijidict";
  test::write_bytes(input, "漢字");
  ASSERT_EQ(mkfifo(table.c_str(), 0600), 0) << std::strerror(errno);
  auto env = test::no_speech_server_env();
  env["ITAIJIDICTPATH"] = table.string();

  RunningProgram program(app, env);
  Remote window(program.pid());
  window.send("proc ::tk_getOpenFile args {return {" + input.string() + "}}");
  window.send(".button3 invoke");
  window.send(".button1 invoke");
  // The FIFO opens for writing once KAKASI has it open for reading; its
  // read then waits for bytes that never come.
  int writer = -1;
  ASSERT_TRUE(test::wait_until([&] { return (writer = open(table.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }))
      << "the job never opened the table";
  window.send("after 10 {destroy .}");
  EXPECT_EQ(program.wait_exit(30s), 0) << program.errors();
  close(writer);
  EXPECT_NE(program.errors().find("tavelio: the conversion job was still running 2 s after the window closed; ending without it\n"),
            std::string::npos)
      << program.errors();
  EXPECT_FALSE(fs::exists(app.dir() / "save" / "hiragana.docx"));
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
  const auto wait_for_plays = [&](std::size_t n) { return launcher.wait_for_calls(n, std::chrono::minutes(1)).size(); };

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
  // save is what hangul.docx holds at the end. Until the pane shows the
  // job of the last save ended (its speech notice on top): every job before
  // it has ended too, so the pane of that moment holds whole jobs only.
  save("i=0; while [ $i -lt 1000 ]; do printf 'とり' > \"$1\"; i=$((i+1)); done; printf 'さかな' > \"$1\"");
  const std::string last_job = speech_notice() + generating_banner() + result_block(ResultKind::hangul, "사카나");
  std::string pane;
  EXPECT_TRUE(test::wait_until([&] { return (pane = window.pane()).starts_with(last_job); }, std::chrono::minutes(1), 40ms));
  EXPECT_TRUE(results_alternate(pane));
  // Any job after it read the same last save.
  EXPECT_EQ(test::independent_read_docx(app.dir() / "save" / "hangul.docx"), std::vector<std::string>{"사카나"});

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
  // The no-file blocks in the pane, counted by the program.
  const auto blocks = [&] {
    return std::stoul(window.send("llength [.frame.box search -all -exact ファイルを右上 1.0 end]"));
  };
  // One click at a time, each once the job before has shown its block: a
  // click while another's request still waits would merge into it.
  const auto jobs = [&](int n) {
    for (int i = 0; i < n; ++i) {
      window.send(".button1 invoke");
      ++total;
      if (!test::wait_until([&] { return blocks() >= total; })) {
        ADD_FAILURE() << "job " << total << " showed no block";
        return;
      }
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
