#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/colours.h"
#include "app/help_text.h"
#include "app/tavelio_app.h"
#include "app/widget_names.h"
#include "app/widget_table.h"
#include "convert/messages.h"
#include "program/version.h"
#include "speech/playback.h"
#include "speech/speech_stage.h"
#include "tests/support/scoped_env.h"
#include "tests/support/docx_fixtures.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/mpeg_frames.h"
#include "tests/support/golden_case.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tts_server.h"
#include "tests/support/wait_until.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
namespace w = widgets;
namespace c = colours;
using test::read_bytes;
using test::write_bytes;

// The Tk class a row of `kind` makes.
std::string tk_class_of(WidgetKind kind) {
  switch (kind) {
    case WidgetKind::radiobutton:
      return "Radiobutton";
    case WidgetKind::checkbutton:
      return "Checkbutton";
    case WidgetKind::label:
      return "Label";
    case WidgetKind::entry:
      return "Entry";
    case WidgetKind::button:
    case WidgetKind::pad:
      break;
  }
  return "Button";
}

// The options a widget made from `row` shows: the row's own, and the
// colours of its kind (colours.h).
std::vector<std::pair<std::string, std::string>> options_of(const WidgetRow& row) {
  std::vector<std::pair<std::string, std::string>> options;
  const auto add = [&](std::string name, std::string_view value) { options.emplace_back(std::move(name), value); };
  if (row.kind != WidgetKind::entry) add("-text", row.text);
  if (row.command != nullptr) add("-command", row.command);
  if (row.variable != nullptr) add("-variable", row.variable);
  if (row.value != nullptr) add("-value", row.value);
  if (row.state != nullptr) add("-state", row.state);
  if (row.width > 0) add("-width", std::to_string(row.width));
  if (row.height > 0) add("-height", std::to_string(row.height));
  const bool on_the_pane = row.kind == WidgetKind::entry || row.kind == WidgetKind::pad;
  add("-background", on_the_pane ? c::bg_box : c::bg_btn);
  add("-foreground", row.kind == WidgetKind::entry ? c::text_box : c::text_btn);
  if (row.kind != WidgetKind::label && row.kind != WidgetKind::checkbutton) add("-borderwidth", "0");
  if (row.kind == WidgetKind::radiobutton || row.kind == WidgetKind::checkbutton) {
    add("-activebackground", c::bg_btn);
    add("-activeforeground", c::text_btn);
    add("-selectcolor", c::bg_box);
  }
  if (row.kind == WidgetKind::pad) {
    add("-activebackground", c::pad_bg);
    add("-highlightbackground", c::bg_btn);
  }
  return options;
}

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    fs::copy_file(fs::path(TAVELIO_DIST_DIR) / "icon.ico", dir / "icon.ico");
    test::apply_no_speech_server_env();
    app = std::make_unique<TavelioApp>(WorkFiles{dir.path()});
  }
  // The loopback speech server, for a test whose jobs speak.
  void restart_server(const std::string& config = "{}") {
    server = std::make_unique<test::TtsServer>(config);
    server->apply_env();
  }

  std::string tcl(std::string_view script) { return app->tk().eval(script); }
  // The pane's text, without the newline Tk keeps after the last line.
  std::string pane() { return tcl(std::string(w::box) + " get 1.0 end-1c"); }
  // Lets every job end and every posted insert land.
  void settle() {
    app->jobs().wait_idle();
    tcl("update");
  }
  void choose(const std::string& path) {
    app->tk().call({"proc", "::tk_getOpenFile", "args", "return {" + path + "}"});
    tcl(std::string(w::button3) + " invoke");
  }
  std::string option(const std::string& path, const std::string& name) { return app->tk().call({path, "cget", name}); }

  test::TempDir dir;
  std::unique_ptr<test::TtsServer> server;
  std::unique_ptr<TavelioApp> app;
};

TEST_F(WindowTest, StartUpBuildsTheWindowOfTheTables) {
  tcl("update");
  EXPECT_EQ(tcl("wm title ."), version_num);
  EXPECT_EQ(tcl("winfo width ."), std::to_string(kWindowWidth));
  EXPECT_EQ(tcl("winfo height ."), std::to_string(kWindowHeight));
  EXPECT_EQ(option(".", "-background"), c::bg_root);
  EXPECT_EQ(pane(), help_text());
  const std::string help = help_text();
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 24);
  EXPECT_NE(help_text().find("・お問い合わせ：support@tavelio.example\n"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "save"));
  // The icon at every size it holds, for the desktop to choose from.
  EXPECT_EQ(tcl("lsort -integer [lmap i [image names] {if {![string match tavelio_icon* $i]} continue; image width $i}]"),
            "16 32 48 64 256");

  // Every widget where the table puts it, showing what its row says in the
  // colours of its kind.
  for (const WidgetRow& row : kWidgetTable) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(tcl(std::string("winfo class ") + row.path), tk_class_of(row.kind));
    EXPECT_EQ(tcl(std::string("winfo x ") + row.path), std::to_string(row.x));
    EXPECT_EQ(tcl(std::string("winfo y ") + row.path), std::to_string(row.y));
    for (const auto& [name, value] : options_of(row)) EXPECT_EQ(option(row.path, name), value) << name;
  }
  // The canvas and the message pane, from the table's sizes.
  EXPECT_EQ(tcl("winfo x .canvas") + "," + tcl("winfo y .canvas"), std::to_string(kCanvasX) + ",0");
  EXPECT_EQ(tcl("winfo x .frame") + "," + tcl("winfo y .frame"), std::to_string(kPaneX) + "," + std::to_string(kPaneY));
  EXPECT_EQ(tcl("winfo width .frame") + "x" + tcl("winfo height .frame"),
            std::to_string(kPaneWidth) + "x" + std::to_string(kPaneHeight));
  EXPECT_EQ(std::stoi(tcl("winfo width .frame.box")) + std::stoi(tcl("winfo width .frame.box_scrollbar")), kPaneWidth);
  EXPECT_EQ(tcl("winfo height .frame.box"), std::to_string(kPaneTextHeight));
  EXPECT_EQ(option(w::box, "-background"), c::bg_box);
  EXPECT_EQ(option(w::box, "-foreground"), c::text_box);
  EXPECT_EQ(option(w::canvas, "-width") + "x" + option(w::canvas, "-height"),
            std::to_string(kCanvasWidth) + "x" + std::to_string(kWindowHeight));
  EXPECT_EQ(option(w::canvas, "-borderwidth"), "0");
  EXPECT_EQ(option(w::canvas, "-background"), c::bg_btn);
  const std::string frames = tcl(".canvas find all");
  ASSERT_EQ(std::count(frames.begin(), frames.end(), ' ') + 1, std::ssize(kGroupFrames)) << frames;
  for (std::size_t i = 0; i < std::size(kGroupFrames); ++i) {
    const Rectangle& r = kGroupFrames[i];
    const std::string item = "[lindex [.canvas find all] " + std::to_string(i) + "]";
    EXPECT_EQ(tcl(".canvas coords " + item), std::to_string(r.x1) + ".0 " + std::to_string(r.y1) + ".0 " +
                                                 std::to_string(r.x2) + ".0 " + std::to_string(r.y2) + ".0");
    EXPECT_EQ(tcl(".canvas itemcget " + item + " -outline"), c::text_btn);
    EXPECT_EQ(tcl(".canvas itemcget " + item + " -fill"), c::bg_btn);
  }

  EXPECT_EQ(app->tk().get_var("var"), "0") << "男 shows as selected";
  EXPECT_EQ(app->state().var_num.load(), std::nullopt);
}

TEST_F(WindowTest, ChoosingAFileRecordsItAndACancelClearsIt) {
  write_bytes(dir / "in put.txt", "かな");
  write_bytes(dir / "before_text.txt", "old");
  choose((dir / "in put.txt").string());
  EXPECT_EQ(tcl(".box_s get"), (dir / "in put.txt").string());
  EXPECT_EQ(option(w::check_box1, "-state"), "active");
  EXPECT_EQ(app->state().target_dir.get(), dir.path().string());
  EXPECT_EQ(app->state().target_file.get(), "in put.txt");
  EXPECT_FALSE(fs::exists(dir / "before_text.txt"));

  write_bytes(dir / "before_text.txt", "old");
  choose((dir / "in put.txt").string());  // the same file again
  EXPECT_FALSE(fs::exists(dir / "before_text.txt"));

  // A deep folder: the field keeps the file's name in view.
  const fs::path deep = dir / std::string(120, 'd') / "deep.txt";
  fs::create_directories(deep.parent_path());
  write_bytes(deep, "かな");
  choose(deep.string());
  tcl("update");
  EXPECT_EQ(tcl("lindex [.box_s xview] 1"), "1.0");

  write_bytes(dir / "before_text.txt", "old");
  choose("");  // cancelled
  EXPECT_EQ(tcl(".box_s get"), "");
  EXPECT_EQ(app->state().iniFile.get(), "");
  EXPECT_EQ(app->state().target_dir.get(), "");
  EXPECT_EQ(app->state().target_file.get(), "");
  EXPECT_EQ(option(w::check_box1, "-state"), "disabled");
  EXPECT_FALSE(fs::exists(dir / "before_text.txt"));
}

TEST_F(WindowTest, ConvertShowsTheBlocksNewestOnTopAndKeepsTypedText) {
  tcl(std::string(w::box) + " insert end {typed by the user}");
  tcl(".box_s insert 0 /typed/path.txt");
  tcl(std::string(w::button1) + " invoke");  // no file chosen: the path field is not read
  settle();
  EXPECT_EQ(pane(), no_file_error() + help_text() + "typed by the user");

  // The job's blocks reach the pane newest on top, and its Hangul text the
  // speech service; what the texts are is the golden case's to say.
  restart_server();
  const test::GoldenCase golden = test::golden_case("kana-lines");
  choose(golden.write_input(dir.path()).string());
  tcl(std::string(w::button1) + " invoke");
  settle();
  EXPECT_EQ(pane(), speech_notice() + generating_banner() + result_block(ResultKind::hangul, *golden.hangul) +
                        result_block(ResultKind::hiragana, *golden.hiragana) + no_file_error() + help_text() + "typed by the user");
  ASSERT_EQ(server->requests().size(), 1u);
  EXPECT_TRUE(golden.hangul->starts_with(server->requests()[0].text)) << server->requests()[0].text;
  EXPECT_EQ(read_bytes(dir / "save" / "sound.mp3"), test::TtsServer::body(1, server->requests()[0].text));
  EXPECT_EQ(server->requests()[0].path, "/translate_tts") << "before any radio click the Google engine speaks";
  EXPECT_EQ(app->state().var_btn1.load(), Trigger::stop);
}

// Change-only mode's golden sequence in the window: the file chosen once,
// 差分のみ変換 ticked, each step's file saved and converted.
TEST_F(WindowTest, ChangeOnlyModeConvertsOnlyTheAddedTextUntilAFileIsChosenAgain) {
  restart_server();
  const std::vector<test::GoldenCase> steps = test::golden_steps("change-only");
  const fs::path in = steps.front().write_input(dir.path());
  choose(in.string());
  tcl(std::string(w::check_box2) + " invoke");  // tick 差分のみ変換
  ASSERT_TRUE(app->state().checkON_2.load());
  const auto convert = [&] {
    tcl(std::string(w::button1) + " invoke");
    settle();
  };
  // A job's blocks, newest on top: its speech notices above its results.
  const auto one_job = [](const std::string& hiragana, const std::string& hangul) {
    return speech_notice() + generating_banner() + result_block(ResultKind::hangul, hangul) +
           result_block(ResultKind::hiragana, hiragana);
  };
  std::string shown = help_text();
  for (const test::GoldenCase& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_EQ(step.write_input(dir.path()), in);  // the user saves the file
    const std::size_t asked = server->requests().size();
    convert();
    shown = (step.converts() ? one_job(*step.hiragana, *step.hangul) : step.blocks) + shown;
    EXPECT_EQ(pane(), shown);
    if (!step.converts()) {
      EXPECT_EQ(server->requests().size(), asked) << "nothing to speak";
      continue;
    }
    EXPECT_EQ(test::independent_read_docx({dir / "save" / "hiragana.docx", dir / "save" / "hangul.docx"}),
              (std::vector<std::vector<std::string>>{{*step.hiragana}, {*step.hangul}}));
    ASSERT_EQ(server->requests().size(), asked + 1);
    EXPECT_NE(step.hangul->find(server->requests().back().text), std::string::npos) << "only this step's text is spoken";
  }

  choose(in.string());  // choosing the file again starts afresh
  convert();
  EXPECT_EQ(pane(), one_job("かな\u3000たべる", "카나\u3000타베루") + shown);
}

TEST_F(WindowTest, RadioButtonsChooseTheEngine) {
  restart_server();
  write_bytes(dir / "in.txt", "かな");
  choose((dir / "in.txt").string());
  for (const auto& [radio, path] : {std::pair{w::r_button5, "/api/nvoice"}, std::pair{w::r_button4, "/translate_tts"}}) {
    tcl(std::string(radio) + " invoke");
    tcl(std::string(w::button1) + " invoke");
    settle();
    ASSERT_FALSE(server->requests().empty());
    EXPECT_EQ(server->requests().back().path, path);
  }
  EXPECT_EQ(app->state().var_num.load(), Voice::google);

  // "端末": the voice on the device, which asks the server nothing.
  const std::size_t asked = server->requests().size();
  tcl(std::string(w::r_button6) + " invoke");
  EXPECT_EQ(app->state().var_num.load(), Voice::device);
  tcl(std::string(w::button1) + " invoke");
  settle();
  EXPECT_EQ(server->requests().size(), asked);
  EXPECT_EQ(test::read_mpeg_frames(read_bytes(dir / "save" / "sound.mp3")).error, "");
}

TEST_F(WindowTest, RequestsDuringAJobWaitOnceAndNeverRunInParallel) {
  const test::ScopedEnv every_part_fetched("TAVELIO_SPEECH_CACHE", "off");  // so each job's speech is a request
  restart_server(R"({"gate": [1]})");  // the first job waits for its sound until the clicks are done
  write_bytes(dir / "in.txt", "かな");
  choose((dir / "in.txt").string());
  tcl(std::string(w::button1) + " invoke");
  ASSERT_TRUE(server->wait_held(1));
  for (int i = 0; i < 4; ++i) tcl(std::string(w::button1) + " invoke");
  server->release(1);
  settle();
  const std::string one_job = speech_notice() + generating_banner() + result_block(ResultKind::hangul, "카나") +
                              result_block(ResultKind::hiragana, "かな");
  EXPECT_EQ(pane(), one_job + one_job + help_text());
  EXPECT_EQ(server->requests().size(), 2u);
}

TEST_F(WindowTest, TheModeBoxesSwitchTheirModesAndTheFolderButtonOpensTheSaveFolder) {
  // Tk asks the window manager for the attribute and reports it once the
  // manager grants it, and this X server runs none: the requests are
  // recorded on their way to Tk's wm command instead.
  tcl("rename ::wm ::tk_wm; set ::topmost {}; "
      "proc ::wm {args} { if {[lrange $args 0 2] eq {attributes . -topmost}} { lappend ::topmost [lindex $args 3] }; "
      "::tk_wm {*}$args }");
  std::string requests;
  for (const char* ticked : {"1", "0"}) {
    tcl(std::string(w::check_box3) + " invoke");
    requests += (requests.empty() ? "" : " ") + std::string(ticked);
    EXPECT_EQ(tcl("set ::topmost"), requests);
    tcl(std::string(w::check_box2) + " invoke");
    EXPECT_EQ(app->state().checkON_2.load(), std::string(ticked) == "1");
  }
  const test::FakeLauncher launcher;
  tcl(std::string(w::button6) + " invoke");
  const auto calls = launcher.wait_for_calls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::vector<std::string>{(dir / "save").string()});
}

TEST_F(WindowTest, PlayButtonWithoutASoundShowsItsErrorBlock) {
  tcl(std::string(w::button2) + " invoke");
  tcl("update");
  EXPECT_EQ(pane(), no_sound_error_block() + help_text());

  fs::create_directory(dir / "save" / "sound.mp3");  // no sound, and no file manager to open
  tcl(std::string(w::button2) + " invoke");
  tcl("update");
  EXPECT_EQ(pane(), no_sound_error_block() + no_sound_error_block() + help_text());
}

TEST_F(WindowTest, ClosingEndsQuicklyEvenWhileAJobWaitsOnTheNetwork) {
  restart_server(R"({"silent": [1]})");
  write_bytes(dir / "in.txt", "かな");
  choose((dir / "in.txt").string());
  tcl(std::string(w::button1) + " invoke");
  ASSERT_TRUE(test::wait_until([&] { return !server->requests().empty(); })) << "the job never asked the server";
  tcl("after 100 {destroy .}");
  // Unanswered, the request would wait a minute (its limit): a close within
  // half a minute stopped it. Half a minute is a bound for a loaded machine
  // and the sanitizers, not a claim of how quick the stop is.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(app->run(std::chrono::seconds(30))) << "the job still runs";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(test::independent_read_docx(dir / "save" / "hangul.docx"), std::vector<std::string>{"카나"});
}

// An installed program keeps its files apart from itself: the window makes
// save/ in the data directory, takes its icon from where it was installed,
// names the folders in the help text (four lines before the contact line),
// and "保存先を開く" opens that save folder.
TEST(InstalledWindow, KeepsItsFilesInTheUsersFoldersAndSaysWhere) {
  test::TempDir dir;
  test::FakeLauncher launcher;
  fs::create_directories(dir / "share" / "tavelio");
  fs::copy_file(fs::path(TAVELIO_DIST_DIR) / "icon.ico", dir / "share" / "tavelio" / "icon.ico");
  fs::create_directory(dir / "data");
  TavelioApp app(WorkFiles(dir / "data", dir / "cache", dir / "share" / "tavelio" / "icon.ico", false));
  app.tk().eval("update");

  const std::string plain = help_text(), help = help_text(app.files());
  const std::string contact = plain.substr(plain.rfind("・お問い合わせ："));
  EXPECT_EQ(help, plain.substr(0, plain.size() - contact.size()) + "・保存先のフォルダは「" + (dir / "data" / "save").string() +
                      "」です。作業用のファイルは「" + (dir / "data").string() + "」に、音声のキャッシュは「" +
                      (dir / "cache" / "speech").string() + "」に置かれます。\n\n" + std::string(50, '-') + "\n\n" + contact);
  EXPECT_EQ(app.tk().eval(std::string(w::box) + " get 1.0 end-1c"), help);
  EXPECT_TRUE(fs::is_directory(dir / "data" / "save"));
  EXPECT_NE(app.tk().eval("lsearch -glob [image names] tavelio_icon*"), "-1");

  app.tk().eval(std::string(w::button6) + " invoke");
  EXPECT_EQ(launcher.wait_for_calls(1), std::vector<std::vector<std::string>>{{(dir / "data" / "save").string()}});
}

// An icon file over the bound is not read: the window starts without an
// icon and says so on standard error. Our own icon with bytes after its
// pictures would be readable, so only its size refuses it.
TEST(WindowIcon, AnIconFileOverTheBoundLeavesTheWindowWithoutAnIcon) {
  test::TempDir dir;
  const fs::path icon = dir / "icon.ico";
  fs::copy_file(fs::path(TAVELIO_DIST_DIR) / "icon.ico", icon);
  fs::resize_file(icon, 1'048'577);  // one byte over 1 MiB
  testing::internal::CaptureStderr();
  TavelioApp app(WorkFiles{dir.path()});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(app.tk().eval("lsearch -glob [image names] tavelio_icon*"), "-1");
  EXPECT_NE(err.find("starting without a window icon: " + icon.string() + ": icon file larger than 1 MiB (1048576 bytes)\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(app.tk().eval("winfo exists ."), "1");
}

}  // namespace
}  // namespace tavelio
