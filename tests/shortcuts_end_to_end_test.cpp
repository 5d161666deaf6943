// The single-key shortcuts with real key presses: the test sends key events
// through XTEST to a private X server with a US or a Japanese (jp106)
// layout, and watches the real program's pane, standard output, launcher
// calls and save/ folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/help_text.h"
#include "app/sound_pads.h"
#include "convert/messages.h"
#include "speech/playback.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/running_program.h"
#include "tests/support/tts_server.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_keyboard.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::read_bytes;
using test::write_bytes;

struct Layout {
  const char* layout;
  const char* model;
};

// $DISPLAY of this process for the test's length.
class DisplayVariable {
 public:
  explicit DisplayVariable(const std::string& display) {
    if (const char* old = std::getenv("DISPLAY")) old_ = old;
    setenv("DISPLAY", display.c_str(), 1);
  }
  ~DisplayVariable() { setenv("DISPLAY", old_.c_str(), 1); }

 private:
  std::string old_;
};

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class ShortcutsTest : public ::testing::TestWithParam<Layout> {
 protected:
  // One server for the suite: Tk keeps a display's connection for the
  // process's life, so a second server on a reused number would meet a
  // dead connection.
  static void SetUpTestSuite() { display_ = new test::PrivateDisplay; }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  ShortcutsTest() : display(*display_), display_variable(display.name()) {
    display.set_layout(GetParam().layout, GetParam().model);
    auto env = test::no_speech_server_env();  // no file is chosen: nothing speaks
    env["PATH"] = launcher.path_variable();
    env["DISPLAY"] = display.name();
    program = std::make_unique<test::RunningProgram>(app, env);
    window = std::make_unique<test::Remote>(program->pid());
  }
  void focus(const std::string& widget) {
    window->send("focus -force " + widget + "; update");
    ASSERT_TRUE(window->wait_for("focus", widget)) << widget;
  }
  // Waits until standard output reads `expected` (half a minute at most), then compares.
  void expect_printed(const std::string& expected) {
    test::wait_until([&] { return program->printed() == expected; }, 30s);
    EXPECT_EQ(program->printed(), expected);
  }
  fs::path save(const std::string& name) const { return app.dir() / "save" / name; }
  std::string pad_file(int n) const { return save(std::to_string(n) + ".mp3").string(); }
  std::string played(std::size_t call) { return launcher.wait_for_calls(call + 1).at(call).at(0); }

  static test::PrivateDisplay* display_;
  test::PrivateDisplay& display;
  DisplayVariable display_variable;
  test::DistCopy app;
  test::FakeLauncher launcher;
  std::unique_ptr<test::RunningProgram> program;
  std::unique_ptr<test::Remote> window;
};

TEST_P(ShortcutsTest, EveryRowFromThePaneThePathFieldAndAButton) {
  test::XKeyboard keys(display.name());
  std::string out = "initial file: \n";

  // "save" typed into the path field before any sound: pad 6, pad 5, the
  // sound and pad 3 each show their error block; the field keeps the letters.
  focus(".box_s");
  for (const char* k : {"s", "a", "v", "e"}) keys.tap(k);
  EXPECT_TRUE(window->wait_for(".box_s get", "save"));
  EXPECT_TRUE(window->wait_for_top(no_sound_error_block() + no_sound_error_block() + no_sound_error_block() +
                                   no_sound_error_block() + help_text()));
  out += "押したキー：S\nself_name: .pad6\nname_mp3: ./save/6.mp3\n押したキー：A\nself_name: .pad5\nname_mp3: ./save/5.mp3\n"
         "押したキー：V\n押したキー：E\nself_name: .pad3\nname_mp3: ./save/3.mp3\n";
  expect_printed(out);
  EXPECT_TRUE(launcher.calls().empty());

  std::size_t calls = 0;
  for (const std::string widget : {".frame.box", ".box_s", ".button6"}) {
    SCOPED_TRACE(widget);
    focus(widget);
    window->send(".frame.box mark set insert end");
    const std::string sound = "sound while " + widget + " has the focus";
    write_bytes(save("sound.mp3"), sound);

    keys.tap("c");  // no file chosen: the job shows its error block
    EXPECT_TRUE(window->wait_for_top(no_file_error()));
    out += "押したキー：C\n";
    keys.tap("v");
    EXPECT_EQ(played(calls++), save("sound.mp3").string());
    out += "押したキー：V\n";
    for (const PadRow& pad : kPads) {
      keys.tap(std::string(1, pad.register_key).c_str());
      EXPECT_TRUE(window->wait_for_top(pad_notice(pad.number))) << pad.number;
      EXPECT_EQ(read_bytes(pad_file(pad.number)), sound);
      out += "押したキー：" + std::string(1, pad.register_key) + "\n";
    }
    for (const PadRow& pad : kPads) {
      const char key[] = {static_cast<char>(pad.play_key - 'A' + 'a'), '\0'};
      keys.tap(key);
      EXPECT_EQ(played(calls++), pad_file(pad.number)) << pad.number;
      out += "押したキー：" + std::string(1, pad.play_key) + "\nself_name: .pad" + std::to_string(pad.number) +
             "\nname_mp3: ./save/" + std::to_string(pad.number) + ".mp3\n";
      EXPECT_EQ(window->send(".pad" + std::to_string(pad.number) + " cget -background"), "#d9be1c");
    }
    expect_printed(out);
  }
  EXPECT_TRUE(window->pane().ends_with("cv12345678qwerasdf")) << "typed into the pane as well";
  EXPECT_EQ(window->send(".box_s get"), "savecv12345678qwerasdf");

  // Modifiers play no part: Shift, Caps Lock, Ctrl and Alt with C convert.
  focus(".frame.box");
  std::size_t jobs = count(window->pane(), no_file_error());
  const auto expect_job = [&] {
    ++jobs;
    test::wait_until([&] { return count(window->pane(), no_file_error()) >= jobs; }, 30s, 40ms);
    EXPECT_EQ(count(window->pane(), no_file_error()), jobs);
  };
  keys.chord({"Shift_L", "c"});
  expect_job();
  keys.tap("Caps_Lock");
  keys.tap("c");
  keys.tap("Caps_Lock");
  expect_job();
  keys.chord({"Control_L", "c"});
  expect_job();
  keys.chord({"Alt_L", "c"});
  expect_job();
  out += "押したキー：\n押したキー：C\n"                  // Shift
         "押したキー：\n押したキー：C\n押したキー：\n"  // Caps Lock on, C, off
         "押したキー：\n押したキー：C\n"                  // Ctrl
         "押したキー：\n押したキー：C\n";                 // Alt
  expect_printed(out);

  // Shift+1 registers pad 1; the keypad's digits, 9 and 0 register nothing.
  focus(".button6");
  write_bytes(save("sound.mp3"), "registered with Shift");
  keys.chord({"Shift_L", "1"});
  EXPECT_TRUE(window->wait_for_top(pad_notice(1)));
  EXPECT_EQ(read_bytes(pad_file(1)), "registered with Shift");
  out += "押したキー：\n押したキー：1\n";
  const std::string pane_before = window->pane();
  write_bytes(save("sound.mp3"), "for no pad");
  for (const char* k : {"KP_1", "KP_9", "KP_0", "9", "0"}) keys.tap(k);
  keys.tap("v");  // a press that shows when the ones before have been handled
  EXPECT_EQ(played(calls++), save("sound.mp3").string());
  out += "押したキー：\n押したキー：\n押したキー：\n押したキー：9\n押したキー：0\n押したキー：V\n";
  expect_printed(out);
  EXPECT_EQ(window->pane(), pane_before);
  EXPECT_EQ(read_bytes(pad_file(1)), "registered with Shift");
  EXPECT_FALSE(fs::exists(save("9.mp3")));
  EXPECT_FALSE(fs::exists(save("0.mp3")));

  // Ctrl+V in the path field pastes and plays.
  focus(".box_s");
  window->send(".box_s delete 0 end; clipboard clear; clipboard append pasted");
  keys.chord({"Control_L", "v"});
  EXPECT_TRUE(window->wait_for(".box_s get", "pasted"));
  EXPECT_EQ(played(calls++), save("sound.mp3").string());
  out += "押したキー：\n押したキー：V\n";

  window->send("after 10 {destroy .}");
  EXPECT_EQ(program->wait_exit(10s), 0);
  EXPECT_EQ(program->printed(), out);
}

test::PrivateDisplay* ShortcutsTest::display_ = nullptr;

INSTANTIATE_TEST_SUITE_P(Layouts, ShortcutsTest, ::testing::Values(Layout{"us", "pc105"}, Layout{"jp", "jp106"}),
                         [](const auto& info) { return std::string(info.param.layout); });

}  // namespace
}  // namespace tavelio
