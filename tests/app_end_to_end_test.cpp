// The real program, started from a copy of build/dist/, driven through
// Tk's send as a user would drive it: what the pane shows, what the
// program prints, what lands in save/.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/help_text.h"
#include "app/tk_interp.h"
#include "convert/messages.h"
#include "convert/speech_stage.h"
#include "tests/support/dist_copy.h"
#include "tests/support/docx_fixtures.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/process.h"
#include "tests/support/running_program.h"
#include "tests/support/tts_server.h"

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
  const fs::path input = app.dir() / "my text.txt";
  test::write_bytes(input, "わたしは\nがっこうへ");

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
  const std::string hiragana = "わたしは\u3000\u3000がっこうへ\u3000";
  const std::string hangul = "와타시와\u3000\u3000갓코우에\u3000";
  ASSERT_TRUE(window.wait_for_top(speech_notice()));
  EXPECT_EQ(window.pane(), speech_notice() + generating_banner() + result_block(ResultKind::hangul, hangul) +
                               result_block(ResultKind::hiragana, hiragana) + no_file_error() + help_text() + "z");

  window.send(".button2 invoke");
  EXPECT_EQ(launcher.wait_for_calls(1), std::vector<std::vector<std::string>>{{(app.dir() / "save" / "sound.mp3").string()}});

  // A picture of the window for a person to look at, newest messages in view.
  window.send(".frame.box see 1.0; update");
  const fs::path shots = fs::path(TAVELIO_DIST_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  test::run_process({"/usr/bin/import", "-window", "root", (shots / "main_window.png").string()});

  window.send("after 10 {destroy .}");
  EXPECT_EQ(program.wait_exit(10s), 0);
  EXPECT_EQ(program.printed(), "initial file: \n押したキー：Z\ninitial file: " + input.string() + "\n" + hiragana + "\n" + hangul + "\n");
  EXPECT_EQ(test::independent_read_docx(app.dir() / "save" / "hiragana.docx"), std::vector<std::string>{hiragana});
  EXPECT_EQ(test::independent_read_docx(app.dir() / "save" / "hangul.docx"), std::vector<std::string>{hangul});
}

TEST(EndToEnd, MissingIconStartsWithoutIcon) {
  test::DistCopy app;
  fs::remove(app.dir() / "icon.ico");
  RunningProgram program(app, {});
  Remote window(program.pid());
  EXPECT_EQ(window.send("lsearch [image names] tavelio_icon"), "-1");
  window.send("after 10 {destroy .}");
  EXPECT_EQ(program.wait_exit(10s), 0);
}

}  // namespace
}  // namespace tavelio
