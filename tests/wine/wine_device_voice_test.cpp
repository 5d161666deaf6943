// The voice on the device in the Windows build under Wine: espeak-ng's DLL
// and the Korean voice's data as the package carries them, from folders
// named in Japanese, with no speech server anywhere; the sound as a
// listener's player takes it, the same bytes every time, and as long as the
// Linux build's.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dist_copy.h"
#include "tests/support/mpeg_frames.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/wine.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using test::ProcessOptions;
using test::ProcessResult;
using test::Wine;
using test::windows_path;

// Sentences as the transliteration gives them, Latin letters and digits
// among them (the English dictionary speaks those).
constexpr const char* kHangul =
    "와타시와　갓코우에　이쿠。　　슈우마츠니、카노조와　토쇼칸데261코노후루이샤신오　하코니시마이마시타。　　"
    "케사、와타시와　에키마에노미세데　ABC노킷푸오　요미마시타。　　토우쿄우타와아노　치카쿠데　아메가　훗테이마시타。　　";

// No online voice can be reached, and nothing is kept between runs: every
// sound below is spoken.
ProcessOptions offline(const std::string& input = "") {
  ProcessOptions options;
  options.input = input;
  options.env["TAVELIO_NAVER_HOST"] = "127.0.0.1:1";
  options.env["TAVELIO_GOOGLE_TTS_URL"] = "https://127.0.0.1:1/translate_tts";
  options.env["TAVELIO_SPEECH_CACHE"] = "off";
  return options;
}

class WineDeviceVoice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { windows_app = new test::WindowsDistCopy; }
  static void TearDownTestSuite() { delete windows_app; }

  // `tavelio speak --voice device` of `hangul` into `out` under Wine.
  static ProcessResult speak(const fs::path& out, ProcessOptions options = offline(kHangul)) {
    return Wine::instance().run(windows_app->program(), {"speak", "--voice", "device", "--out", windows_path(out)}, options);
  }

  static inline test::WindowsDistCopy* windows_app = nullptr;
  test::TempDir dir;
};

TEST_F(WineDeviceVoice, ConvertMakesTheSoundWithNoServerAtAll) {
  const fs::path input = dir / "日本語 テキスト.txt";
  test::write_bytes(input, "私は学校へ行く。\nABCの東京タワーへ\n");
  const ProcessResult r = Wine::instance().run(windows_app->program(), {"convert", "--voice", "device", windows_path(input)}, offline());
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const test::MpegStream mp3 = test::read_mpeg_frames(test::read_bytes(windows_app->dir() / "save" / "sound.mp3"));
  EXPECT_EQ(mp3.error, "") << mp3;
  EXPECT_EQ(mp3.sample_rate, 22050) << mp3;
  EXPECT_GT(mp3.seconds(), 2.0) << mp3;
}

// The same text twice gives the same bytes: each sentence is spoken by a
// fresh copy of the DLL, not by one that remembers the sentence before.
TEST_F(WineDeviceVoice, SpeakGivesTheSameBytesForTheSameText) {
  const ProcessResult first = speak(dir / "1.mp3"), second = speak(dir / "2.mp3");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(first.err, "");
  const std::string sound = test::read_bytes(dir / "1.mp3");
  const test::MpegStream mp3 = test::read_mpeg_frames(sound);
  EXPECT_EQ(mp3.error, "") << mp3;
  EXPECT_GT(mp3.seconds(), 10.0) << mp3;
  EXPECT_TRUE(test::read_bytes(dir / "2.mp3") == sound);
}

// espeak-ng opens its files with the C library's char* calls, which on
// Windows take the ANSI code page, and keeps the folder's name in 230
// bytes there: the data folder is handed to it by a name that those calls open,
// beside the DLL in the package's folder (named in Japanese, as a Japanese
// user's AppData is), where TAVELIO_ESPEAK_DATA names another folder so
// named, and where that folder's name is longer than espeak-ng keeps (its
// short name then). A folder that is not there is an error that names it.
TEST_F(WineDeviceVoice, TheVoiceDataOpensFromFoldersNamedInJapanese) {
  ASSERT_EQ(speak(dir / "beside.mp3").exit_code, 0);
  const std::string beside = test::read_bytes(dir / "beside.mp3");
  EXPECT_EQ(test::read_mpeg_frames(beside).error, "");

  const fs::path japanese = dir / "音声 データ" / "韓国語の声";
  const fs::path long_name = dir / "とても長い名前のフォルダ、韓国語の声のデータを入れておくところ" /
                             "もう一段深いところにある、端末で読み上げるときに使う音声データのフォルダ";
  ASSERT_GT(windows_path(long_name).size(), 230u);
  for (const fs::path& elsewhere : {japanese, long_name}) {
    fs::create_directories(elsewhere.parent_path());
    fs::copy(windows_app->dir() / "espeak-ng-data", elsewhere, fs::copy_options::recursive);
    ProcessOptions options = offline(kHangul);
    options.env["TAVELIO_ESPEAK_DATA"] = windows_path(elsewhere);
    const ProcessResult named = speak(dir / "named.mp3", options);
    EXPECT_EQ(named.exit_code, 0) << windows_path(elsewhere) << "\n" << named.err;
    EXPECT_TRUE(test::read_bytes(dir / "named.mp3") == beside) << windows_path(elsewhere);
  }

  ProcessOptions options = offline(kHangul);
  options.env["TAVELIO_ESPEAK_DATA"] = windows_path(dir / "無い フォルダ");
  test::write_bytes(dir / "kept.mp3", "earlier sound");
  const ProcessResult missing = speak(dir / "kept.mp3", options);
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find(windows_path(dir / "無い フォルダ")), std::string::npos) << missing.err;
  EXPECT_EQ(test::read_bytes(dir / "kept.mp3"), "earlier sound");
}

// Linux speaks with Debian 12's espeak-ng 1.51, the Windows package with
// the 1.52 it carries: the same text lasts as long on both, within 1 %. The
// text is the reading examples' Hangul, as the Linux build makes it: 40
// sentences, a few of which 1.52 speaks a little faster (some of those
// with a comma inside).
TEST_F(WineDeviceVoice, TheSoundLastsAsLongAsOnLinux) {
  const test::DistCopy linux_app;
  const ProcessResult reading = test::run_process(
      {linux_app.program(), "reading"}, offline(test::read_bytes(fs::path(TAVELIO_SOURCE_DIR) / "tests/readings/japanese_texts.txt")));
  ASSERT_EQ(reading.exit_code, 0) << reading.err;
  const ProcessResult hangul = test::run_process({linux_app.program(), "hangul"}, offline(reading.out));
  ASSERT_EQ(hangul.exit_code, 0) << hangul.err;

  const fs::path linux_out = dir / "linux.mp3", windows_out = dir / "windows.mp3";
  const ProcessResult on_linux = test::run_process(
      {linux_app.program(), "speak", "--voice", "device", "--out", linux_out.string()}, offline(hangul.out));
  ASSERT_EQ(on_linux.exit_code, 0) << on_linux.err;
  ASSERT_EQ(speak(windows_out, offline(hangul.out)).exit_code, 0);
  const test::MpegStream linux_mp3 = test::read_mpeg_frames(test::read_bytes(linux_out));
  const test::MpegStream windows_mp3 = test::read_mpeg_frames(test::read_bytes(windows_out));
  ASSERT_EQ(windows_mp3.error, "") << windows_mp3;
  ASSERT_GT(linux_mp3.seconds(), 60.0) << linux_mp3;
  RecordProperty("linux_seconds", std::to_string(linux_mp3.seconds()));
  RecordProperty("windows_seconds", std::to_string(windows_mp3.seconds()));
  const double difference = std::abs(windows_mp3.seconds() - linux_mp3.seconds()) / linux_mp3.seconds();
  EXPECT_LT(difference, 0.01) << "Linux " << linux_mp3 << "\nWindows " << windows_mp3;
}

}  // namespace
}  // namespace tavelio
