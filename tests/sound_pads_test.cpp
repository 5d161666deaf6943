// The sound pads and the play button in the real window (in this process),
// with a stand-in for xdg-open.
#include "app/sound_pads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "app/help_text.h"
#include "app/launch_failures.h"
#include "app/tavelio_app.h"
#include "app/widget_names.h"
#include "convert/messages.h"
#include "speech/playback.h"
#include "tests/support/scoped_env.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tts_server.h"
#include "tests/support/wait_until.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::write_bytes;
using Calls = std::vector<std::vector<std::string>>;

class PadsTest : public ::testing::Test {
 protected:
  // With `server_config`, the loopback speech server, for jobs that speak.
  explicit PadsTest(test::FakeLauncher::Mode mode = test::FakeLauncher::Mode::returns,
                    const std::optional<std::string>& server_config = std::nullopt)
      : launcher(mode) {
    fs::copy_file(fs::path(TAVELIO_DIST_DIR) / "icon.ico", dir / "icon.ico");
    if (server_config) {
      server = std::make_unique<test::TtsServer>(*server_config);
      server->apply_env();
    } else {
      test::apply_no_speech_server_env();
    }
    app = std::make_unique<TavelioApp>(WorkFiles{dir.path()});
    tcl("update");
  }
  std::string tcl(std::string_view script) { return app->tk().eval(script); }
  std::string pane() {
    tcl("update");
    return tcl(std::string(widgets::box) + " get 1.0 end-1c");
  }
  pad_btn& pad(int n) { return app->pads().pad(n); }
  std::string look(int n) {
    return app->tk().call({pad(n).path(), "cget", "-background"}) + " " + app->tk().call({pad(n).path(), "cget", "-foreground"});
  }
  fs::path sound() const { return dir / "save" / "sound.mp3"; }
  fs::path pad_file(int n) const { return dir / "save" / (std::to_string(n) + ".mp3"); }

  static constexpr const char* kUnlit = "#222220 #eee5d9";
  static constexpr const char* kLit = "#d9be1c #413e30";

  test::TempDir dir;
  test::FakeLauncher launcher;
  std::unique_ptr<test::TtsServer> server;
  std::unique_ptr<TavelioApp> app;
};

TEST_F(PadsTest, RegisteringBeforeAnySoundDoesNothingAtAll) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (int n = 1; n <= 8; ++n) pad(n).pad_save();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(pane(), help_text());
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(look(n), kUnlit) << n;
    EXPECT_FALSE(fs::exists(pad_file(n))) << n;
  }
}

TEST_F(PadsTest, RegisteringCopiesTheSoundLightsThePadAndSaysSo) {
  write_bytes(sound(), "first sound");
  pad(4).pad_save();
  EXPECT_EQ(read_bytes(pad_file(4)), "first sound");
  EXPECT_EQ(look(4), kLit);
  EXPECT_EQ(pane(), "\u3000+パッド4に音声を登録しました。\n\n" + help_text()) << "no line break in front";

  write_bytes(sound(), "second sound");
  pad(4).pad_save();  // again: replaces the copy
  EXPECT_EQ(read_bytes(pad_file(4)), "second sound");
  EXPECT_EQ(pane(), pad_notice(4) + pad_notice(4) + help_text());

  pad(7).pad_save();
  EXPECT_EQ(look(4), kLit) << "several pads lit at once";
  EXPECT_EQ(look(7), kLit);
  EXPECT_EQ(look(1), kUnlit);
}

TEST_F(PadsTest, PlayingLightsAPadWhoseFileIsThereAndUnlightsOneWhoseFileIsGone) {
  // Files left by an earlier run: the pads start unlit all the same.
  write_bytes(pad_file(2), "two");
  write_bytes(pad_file(6), "six");
  EXPECT_EQ(look(2), kUnlit);

  testing::internal::CaptureStdout();
  tcl(pad(2).path() + " invoke");  // a click
  launcher.wait_for_calls(1);      // launchers run side by side: one at a time keeps the log in order
  pad(6).pad_on();                 // key S
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "self_name: .pad2\nname_mp3: ./save/2.mp3\nself_name: .pad6\nname_mp3: ./save/6.mp3\n");
  EXPECT_EQ(look(2), kLit);
  EXPECT_EQ(look(6), kLit);
  EXPECT_EQ(launcher.wait_for_calls(2), (Calls{{pad_file(2).string()}, {pad_file(6).string()}}));
  EXPECT_EQ(pane(), help_text());

  fs::remove(pad_file(6));  // removed outside the program: the look stays until played
  EXPECT_EQ(look(6), kLit);
  pad(6).pad_on();
  EXPECT_EQ(look(6), kUnlit);
  EXPECT_EQ(look(2), kLit);
  EXPECT_EQ(pane(), no_sound_error_block() + help_text());

  pad(5).pad_on();  // never registered
  EXPECT_EQ(look(5), kUnlit);
  EXPECT_EQ(pane(), no_sound_error_block() + no_sound_error_block() + help_text());
  EXPECT_EQ(launcher.calls().size(), 2u);
}

TEST_F(PadsTest, AFailedCopyLeavesLookAndPaneAndWritesADiagnostic) {
  write_bytes(sound(), "sound");
  fs::create_directories(pad_file(3) / "in the way");  // a directory that a file cannot replace
  testing::internal::CaptureStderr();
  pad(3).pad_save();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("pad 3 not registered"), std::string::npos) << err;
  EXPECT_NE(err.find("3.mp3"), std::string::npos) << err;
  EXPECT_EQ(look(3), kUnlit);
  EXPECT_EQ(pane(), help_text());

  pad(3).pad_on();  // the window stays usable; a directory is no sound to play
  EXPECT_EQ(look(3), kUnlit);
  EXPECT_EQ(pane(), no_sound_error_block() + help_text());
  EXPECT_EQ(launcher.calls().size(), 0u);
}

// A pad's copy keeps the sound's permission bits; a pad plays only a
// regular file (a link to one included), never a directory.
TEST_F(PadsTest, ACopyKeepsThePermissionBitsAndOnlyARegularFilePlays) {
  write_bytes(sound(), "sound");
  for (const fs::perms bits : {fs::perms::owner_read | fs::perms::owner_write, fs::perms::owner_all | fs::perms::group_read}) {
    fs::permissions(sound(), bits, fs::perm_options::replace);
    pad(1).pad_save();
    EXPECT_EQ(read_bytes(pad_file(1)), "sound");
    EXPECT_EQ(fs::status(pad_file(1)).permissions(), bits);
  }

  fs::create_directory(pad_file(2));
  fs::create_symlink(pad_file(1), pad_file(3));
  pad(2).pad_on();
  EXPECT_EQ(look(2), kUnlit);
  EXPECT_EQ(pane(), no_sound_error_block() + pad_notice(1) + pad_notice(1) + help_text());
  pad(3).pad_on();
  EXPECT_EQ(look(3), kLit);
  EXPECT_EQ(launcher.wait_for_calls(1), (Calls{{pad_file(3).string()}}));
}

// A launcher that stays until the player ends, as xdg-open does on some
// desktops, must not hold the window.
class StayingPlayerTest : public PadsTest {
 protected:
  StayingPlayerTest() : PadsTest(test::FakeLauncher::Mode::stays_until_release) {}
};

TEST_F(StayingPlayerTest, ThePlayButtonAndThePadsReturnWhileThePlayerRuns) {
  write_bytes(sound(), "sound");
  write_bytes(pad_file(1), "one");
  tcl(std::string(widgets::button2) + " invoke");
  launcher.wait_for_calls(1);
  pad(1).pad_on();
  tcl(std::string(widgets::button1) + " invoke");  // no file chosen: the job's error block
  app->jobs().wait_idle();
  EXPECT_EQ(pane(), no_file_error() + help_text());
  EXPECT_EQ(launcher.wait_for_calls(2), (Calls{{sound().string()}, {pad_file(1).string()}}));
  EXPECT_EQ(launcher.ended(), 0) << "both players still run";
  launcher.release();
}

// A launcher that reports a failure as it ends (xdg-open with no player or
// file manager set): the pane says what could not be opened, once the
// launcher has ended, newest on top.
class FailingLauncherTest : public PadsTest {
 protected:
  FailingLauncherTest() : PadsTest(test::FakeLauncher::Mode::fails) {}
};

TEST_F(FailingLauncherTest, ThePaneNamesWhatCouldNotBeOpened) {
  write_bytes(sound(), "sound");
  write_bytes(pad_file(2), "two");
  struct Case {
    const char* name;
    std::function<void()> open;
    const char* shown;
  } const cases[] = {
      {"the play button", [&] { tcl(std::string(widgets::button2) + " invoke"); }, "save/sound.mp3"},
      {"a pad", [&] { pad(2).pad_on(); }, "save/2.mp3"},
      {"the folder button", [&] { tcl(std::string(widgets::button6) + " invoke"); }, "save"},
  };
  std::string expected = help_text();
  for (const Case& c : cases) {
    c.open();
    expected = open_failed_error(c.shown) + expected;
    EXPECT_TRUE(test::wait_until([&] { return pane() == expected; }, std::chrono::seconds(20))) << c.name << ":\n" << pane();
  }
  EXPECT_EQ(launcher.calls().size(), 3u);
}

TEST(LaunchFailures, NamesAPathFromTheDataDirectoryWhenItLiesThere) {
  const WorkFiles files(std::filesystem::path("/data/tavelio"));
  struct Case {
    const char* path;
    const char* shown;
  } const cases[] = {
      {"/data/tavelio/save/sound.mp3", "save/sound.mp3"},
      {"/data/tavelio/save", "save"},
      {"/data/tavelio", "/data/tavelio"},
      {"/elsewhere/sound.mp3", "/elsewhere/sound.mp3"},
  };
  for (const Case& c : cases) EXPECT_EQ(name_in_pane(files, c.path), c.shown) << c.path;
}

// A registration during a job that is saving the sound copies the earlier
// sound or the new one, never a part of it.
class PadDuringJobTest : public PadsTest {
 protected:
  // The second part's request waits at the gate until a copy has been made
  // between the parts; the others come slowly, for copies of every kind.
  PadDuringJobTest() : PadsTest(test::FakeLauncher::Mode::returns, R"({"delay_ms": 60, "gate": [2]})") {}
  // The repeated sentence below would otherwise be fetched once and then
  // come from the speech part cache, too fast to copy mid-job.
  test::ScopedEnv every_part_fetched{"TAVELIO_SPEECH_CACHE", "off"};
  // The server names in each answer the order its request arrived in, and
  // requests side by side need not arrive in the parts' order.
  test::ScopedEnv one_request_at_a_time{"TAVELIO_SPEECH_PARALLEL", "1"};
};

TEST_F(PadDuringJobTest, ACopyIsNeverPartOfASound) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "あいうえおかきくけこ。";  // several text parts
  write_bytes(dir / "in.txt", text);
  app->tk().call({"proc", "::tk_getOpenFile", "args", "return {" + (dir / "in.txt").string() + "}"});
  tcl(".button3 invoke");
  tcl(".r_button5 invoke");  // the Naver engine writes part by part
  write_bytes(sound(), "earlier sound");

  struct Copy {
    std::size_t requests_before;
    std::string bytes;
  };
  std::vector<Copy> copies;
  tcl(".button1 invoke");
  ASSERT_TRUE(server->wait_held(2));  // the first part is in, the job goes on
  pad(1).pad_save();
  copies.push_back({server->requests().size(), read_bytes(pad_file(1))});
  server->release(2);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (read_bytes(sound()) == "earlier sound" && std::chrono::steady_clock::now() < deadline) {
    const std::size_t requests = server->requests().size();
    pad(1).pad_save();
    copies.push_back({requests, read_bytes(pad_file(1))});
    tcl("update");
  }
  app->jobs().wait_idle();

  const auto requests = server->requests();
  ASSERT_GT(requests.size(), 2u);
  std::string whole;
  for (const auto& r : requests) whole += test::TtsServer::body(r.number, r.text);
  EXPECT_EQ(read_bytes(sound()), whole);
  bool mid_job = false;
  for (const Copy& c : copies) {
    EXPECT_TRUE(c.bytes == "earlier sound" || c.bytes == whole) << c.bytes.size() << " bytes after " << c.requests_before << " requests";
    mid_job = mid_job || (c.requests_before >= 1 && c.requests_before < requests.size());
  }
  EXPECT_TRUE(mid_job) << "some copy was made while the parts were arriving";
  for (const auto& entry : fs::directory_iterator(dir / "save"))
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << "no file left over: " << entry.path();
}

}  // namespace
}  // namespace tavelio
