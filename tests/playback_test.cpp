/*
 * Plays a sound from a folder with an awkward name, first with no sound file, which must give one
 * error block and no launcher call, then with the file, which must give one launcher call.
 */
#include "speech/playback.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/fake_launcher.h"
#include "tests/support/recording_pane.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using test::RecordingPane;
using test::write_bytes;

TEST(PlaySound, HandsAnOddPathToTheLauncherAsOneArgumentAndRunsNothingElse) {
  test::TempDir dir;
  test::FakeLauncher launcher;
  // A shell would split this name at its spaces and semicolon and run the touch commands, so a
  // file named pwned or pwned2 would show that one had read it.
  const fs::path app = dir / "my app; $(touch pwned) `touch pwned2` 'q\" & x";
  fs::create_directories(app / "save");
  const WorkFiles files{app};
  RecordingPane pane;

  EXPECT_FALSE(play_sound(files, pane));
  EXPECT_EQ(pane.blocks, std::vector<std::string>{no_sound_error_block()});
  EXPECT_TRUE(launcher.calls().empty());

  write_bytes(files.sound_mp3(), "mp3");
  EXPECT_TRUE(play_sound(files, pane));
  EXPECT_EQ(launcher.wait_for_calls(1), std::vector<std::vector<std::string>>{{files.sound_mp3().string()}});
  EXPECT_EQ(pane.blocks.size(), 1u);
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
  EXPECT_EQ(no_sound_error_block(), "\n\u3000※エラー\n\u3000" + std::string(34, '-') +
                                        "\n\u3000音声ファイルが生成されていません。\n\u3000最初に変換を行ってください。\n\u3000" +
                                        std::string(34, '-') + "\n\n");
}

}  // namespace
}  // namespace tavelio
