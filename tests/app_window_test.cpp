#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/help_text.h"
#include "app/tavelio_app.h"
#include "app/widget_names.h"
#include "convert/messages.h"
#include "convert/speech_stage.h"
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
using test::read_bytes;
using test::write_bytes;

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
  EXPECT_EQ(tcl("wm title ."), "Tavelio v2.1");
  EXPECT_EQ(tcl("winfo width ."), "600");
  EXPECT_EQ(tcl("winfo height ."), "500");
  EXPECT_EQ(option(".", "-background"), "#2f2f31");
  EXPECT_EQ(pane(), help_text());
  const std::string help = help_text();
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 24);
  EXPECT_NE(help_text().find("・お問い合わせ：support@tavelio.example\n"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "save"));
  // The icon at every size it holds, for the desktop to choose from.
  EXPECT_EQ(tcl("lsort -integer [lmap i [image names] {if {![string match tavelio_icon* $i]} continue; image width $i}]"),
            "16 32 48 64 256");

  struct Place {
    std::string path;
    int x, y;
  } const places[] = {
      {w::canvas, 400, 0},    {w::frame, 5, 70},       {w::box_s, 155, 12},     {w::button1, 10, 10},
      {w::button2, 83, 10},   {w::button3, 325, 10},   {w::r_button4, 421, 32}, {w::r_button5, 473, 32},
      {w::r_button6, 525, 32}, {w::button6, 155, 40},  {w::check_box1, 421, 95}, {w::check_box2, 421, 120},
      {w::check_box3, 421, 145},
      {".pad1", 431, 210},    {".pad2", 510, 210},     {".pad3", 431, 280},     {".pad4", 510, 280},
      {".pad5", 431, 350},    {".pad6", 510, 350},     {".pad7", 431, 420},     {".pad8", 510, 420},
      {w::label1, 425, 5},    {w::label2, 425, 75},    {w::label3, 425, 180},
  };
  for (const auto& p : places) {
    EXPECT_EQ(tcl("winfo x " + p.path), std::to_string(p.x)) << p.path;
    EXPECT_EQ(tcl("winfo y " + p.path), std::to_string(p.y)) << p.path;
  }
  EXPECT_EQ(tcl("winfo width .frame") + "x" + tcl("winfo height .frame"), "395x500");
  EXPECT_EQ(std::stoi(tcl("winfo width .frame.box")) + std::stoi(tcl("winfo width .frame.box_scrollbar")), 395);
  EXPECT_EQ(tcl("winfo height .frame.box"), "425");
  EXPECT_EQ(option(w::canvas, "-width") + "x" + option(w::canvas, "-height"), "200x500");
  EXPECT_EQ(option(w::canvas, "-borderwidth"), "0");

  struct Option {
    std::string path, name, value;
  } const options[] = {
      {w::button1, "-text", "変換 (c)"},        {w::button2, "-text", "再生 (v)"},     {w::button3, "-text", "ファイル\n選択"},
      {w::button1, "-width", "8"},              {w::button1, "-height", "3"},          {w::button1, "-background", "#565a5d"},
      {w::button1, "-foreground", "#eee5d9"},   {w::button1, "-borderwidth", "0"},     {w::button6, "-text", "保存先を開く"},
      {w::button6, "-width", "22"},             {w::r_button4, "-text", "男"},         {w::r_button5, "-text", "女"},
      {w::r_button5, "-value", "1"},            {w::r_button4, "-selectcolor", "#222220"},
      {w::r_button6, "-text", "端末"},          {w::r_button6, "-value", "2"},         {w::r_button6, "-variable", "var"},
      {w::r_button6, "-selectcolor", "#222220"}, {w::r_button6, "-borderwidth", "0"},
      {w::check_box1, "-text", "自動変換・自動再生"}, {w::check_box1, "-state", "disabled"},
      {w::check_box2, "-text", "差分のみ変換"},  {w::check_box2, "-state", "active"},
      {w::check_box3, "-text", "常に前面に表示"}, {w::check_box3, "-activebackground", "#565a5d"},
      {".pad1", "-text", "1\n(q)"},             {".pad8", "-text", "8\n(f)"},          {".pad1", "-width", "7"},
      {".pad1", "-background", "#222220"},      {".pad1", "-activebackground", "#7dc8ff"},
      {w::label1, "-text", "音声選択"},          {w::label2, "-text", "モード切替"},     {w::label3, "-text", "パッド"},
      {w::box, "-background", "#222220"},       {w::box, "-foreground", "#7dc8ff"},    {w::box_s, "-width", "27"},
      {w::canvas, "-background", "#565a5d"},
  };
  for (const auto& o : options) EXPECT_EQ(option(o.path, o.name), o.value) << o.path << " " << o.name;
  EXPECT_EQ(tcl(".canvas coords [lindex [.canvas find all] 2]"), "15.0 190.0 185.0 485.0");
  EXPECT_EQ(tcl(".canvas itemcget 1 -outline"), "#eee5d9");

  EXPECT_EQ(app->tk().get_var("var"), "0") << "男 shows as selected";
  EXPECT_EQ(app->state().var_num.load(), kVoiceUnset);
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

TEST_F(WindowTest, ChangeOnlyModeConvertsOnlyTheAddedSentenceUntilAFileIsChosenAgain) {
  restart_server();
  const fs::path in = dir / "diary.txt";
  write_bytes(in, "きょうは　はれ。\n");
  choose(in.string());
  tcl(std::string(w::check_box2) + " invoke");  // tick 差分のみ変換
  ASSERT_TRUE(app->state().checkON_2.load());
  const auto convert = [&] {
    tcl(std::string(w::button1) + " invoke");
    settle();
  };
  const auto one_job = [](const std::string& hiragana, const std::string& hangul) {
    return speech_notice() + generating_banner() + result_block(ResultKind::hangul, hangul) +
           result_block(ResultKind::hiragana, hiragana);
  };
  const std::string whole = one_job("きょうは\u3000\u3000はれ。\u3000\u3000", "쿄우와\u3000\u3000하레。\u3000\u3000");
  convert();
  EXPECT_EQ(pane(), whole + help_text());

  write_bytes(in, "きょうは　はれ。\nあしたは　あめ。\n");  // the user adds a sentence
  convert();
  const std::string added = one_job("あしたは\u3000\u3000あめ。\u3000\u3000", "아시타와\u3000\u3000아메。\u3000\u3000");
  EXPECT_EQ(pane(), added + whole + help_text());
  EXPECT_EQ(test::independent_read_docx(dir / "save" / "hiragana.docx"), std::vector<std::string>{"あしたは\u3000\u3000あめ。\u3000\u3000"});
  EXPECT_EQ(test::independent_read_docx(dir / "save" / "hangul.docx"), std::vector<std::string>{"아시타와\u3000\u3000아메。\u3000\u3000"});
  EXPECT_EQ(server->requests().back().text.find("하레"), std::string::npos) << "only the addition is spoken";

  convert();  // saved, nothing new
  EXPECT_EQ(pane(), no_change_error() + added + whole + help_text());

  choose(in.string());  // choosing the file again starts afresh
  convert();
  const std::string both = one_job("きょうは\u3000\u3000はれ。\u3000\u3000あしたは\u3000\u3000あめ。\u3000\u3000",
                                   "쿄우와\u3000\u3000하레。\u3000\u3000아시타와\u3000\u3000아메。\u3000\u3000");
  EXPECT_EQ(pane(), both + no_change_error() + added + whole + help_text());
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
  EXPECT_EQ(app->state().var_num.load(), 0);

  // "端末": the voice on the device, which asks the server nothing.
  const std::size_t asked = server->requests().size();
  tcl(std::string(w::r_button6) + " invoke");
  EXPECT_EQ(app->state().var_num.load(), kVoiceDevice);
  tcl(std::string(w::button1) + " invoke");
  settle();
  EXPECT_EQ(server->requests().size(), asked);
  EXPECT_EQ(test::read_mpeg_frames(read_bytes(dir / "save" / "sound.mp3")).error, "");
}

TEST_F(WindowTest, RequestsDuringAJobWaitOnceAndNeverRunInParallel) {
  const test::ScopedEnv every_part_fetched("TAVELIO_SPEECH_CACHE", "off");  // so each job's speech is a request
  restart_server(R"({"delay_ms": 400})");
  write_bytes(dir / "in.txt", "かな");
  choose((dir / "in.txt").string());
  for (int i = 0; i < 5; ++i) tcl(std::string(w::button1) + " invoke");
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
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(app->run());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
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
