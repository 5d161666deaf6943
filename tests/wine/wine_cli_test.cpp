// The command line of tavelio.exe under Wine against the Linux build's on
// the same input: the same output, documents and files, apart from CR LF
// where Windows writes text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dist_copy.h"
#include "tests/support/docx_fixtures.h"
#include "tests/support/golden_case.h"
#include "tests/support/process.h"
#include "tests/support/reading_table.h"
#include "tests/support/tts_server.h"
#include "tests/wine/wine.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using test::ProcessOptions;
using test::ProcessResult;
using test::Wine;
using test::windows_path;

std::string crlf_lines(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// One copy of each build for the whole suite: copying the Windows one
// takes longer than most of its runs.
class WineCommandLine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    windows_app = new test::WindowsDistCopy;
    linux_app = new test::DistCopy;
    inputs = new test::TempDir;
  }
  static void TearDownTestSuite() {
    delete windows_app;
    delete linux_app;
    delete inputs;
  }

  // The same command on both builds; `linux_args` and `windows_args` name
  // the same files each in its own way.
  struct Both {
    ProcessResult on_linux, on_windows;
  };
  static Both run_both(const std::vector<std::string>& linux_args, const std::vector<std::string>& windows_args,
                       const ProcessOptions& options = {}) {
    std::vector<std::string> argv{linux_app->program()};
    argv.insert(argv.end(), linux_args.begin(), linux_args.end());
    return {test::run_process(argv, options), Wine::instance().run(windows_app->program(), windows_args, options)};
  }
  static Both run_both(const std::vector<std::string>& args, const ProcessOptions& options = {}) {
    return run_both(args, args, options);
  }
  // Byte for byte: the streams are binary on both, so that a command's
  // output is the same file wherever it was made.
  static void expect_same_output(const Both& r, const std::string& what) {
    EXPECT_EQ(r.on_windows.exit_code, r.on_linux.exit_code) << what << "\n" << r.on_windows.err;
    EXPECT_EQ(r.on_windows.out, r.on_linux.out) << what;
    EXPECT_EQ(r.on_windows.err, r.on_linux.err) << what;
  }

  static inline test::WindowsDistCopy* windows_app = nullptr;
  static inline test::DistCopy* linux_app = nullptr;
  static inline test::TempDir* inputs = nullptr;
};

TEST_F(WineCommandLine, CommandsOnStandardInputPrintWhatLinuxPrints) {
  const struct {
    const char* command;
    std::string input;
    int exit_code;
  } cases[] = {
      {"hangul", "きょうは\u3000いいてんきです。\u3000\nabc", 0},
      {"hangul", "ゔぁいおりん、ちぇっく\r\nぴゃっ", 0},
      {"reading", "私は学校へ行く。\nを", 0},
      // Half-width katakana are widened, and 髙 (outside JIS X 0208) is
      // passed by KAKASI untouched.
      {"reading", "髙橋さんはｶﾀｶﾅで東京タワーへ", 0},
      {"reading", "\x82\xA0", 1},  // not UTF-8
      {"chunk", "안녕? \"네\"\t\\。" + std::string(100, 'x'), 0},
      {"chunk", "。。", 0},
  };
  for (const auto& c : cases) {
    ProcessOptions options;
    options.input = c.input;
    const Both r = run_both({c.command}, options);
    EXPECT_EQ(r.on_linux.exit_code, c.exit_code) << c.command << " " << c.input;
    expect_same_output(r, std::string(c.command) + " " + c.input);
  }
}

TEST_F(WineCommandLine, SmallTsuReadingsAreTheTablesAndLinuxs) {
  const auto cases = test::small_tsu_readings();
  ProcessOptions options;
  options.input = test::joined_texts(cases);
  const Both r = run_both({"reading"}, options);
  expect_same_output(r, "reading of the small tsu table");
  std::vector<std::string> readings;
  std::size_t start = 0;
  for (std::size_t end; (end = r.on_windows.out.find('|', start)) != std::string::npos; start = end + 1)
    readings.push_back(r.on_windows.out.substr(start, end - start));
  readings.push_back(r.on_windows.out.substr(start));
  ASSERT_EQ(readings.size(), cases.size()) << r.on_windows.out;
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_TRUE(test::is_right_reading(cases[i], readings[i])) << cases[i].text << " read as " << readings[i];
}

TEST_F(WineCommandLine, ConvertWritesWhatLinuxWrites) {
  const fs::path folder = inputs->path() / "入力 フォルダ";
  fs::create_directories(folder);
  test::write_bytes(folder / "日本語 テキスト.txt", "私は学校へ行く。\n東京タワーへ\n\nかな");
  test::independent_write_docx(folder / "日本語 文書.docx", {"東京へ", "行く", "", "ｶﾀｶﾅと髙橋"});
  fs::copy_file(fs::path(TAVELIO_SOURCE_DIR) / "tests/readings/japanese_texts.txt", folder / "読み 例文.txt");
  for (const char* name : {"日本語 テキスト.txt", "日本語 文書.docx", "読み 例文.txt"}) {
    const fs::path input = folder / name;
    const Both r = run_both({"convert", "--voice", "none", input.string()}, {"convert", "--voice", "none", windows_path(input)});
    EXPECT_EQ(r.on_linux.exit_code, 0) << r.on_linux.err;
    expect_same_output(r, name);
    for (const char* document : {"hiragana.docx", "hangul.docx"}) {
      const auto expected = test::independent_read_docx(linux_app->dir() / "save" / document);
      EXPECT_FALSE(expected.empty()) << name << " " << document;
      EXPECT_EQ(test::independent_read_docx(windows_app->dir() / "save" / document), expected) << name << " " << document;
    }
    for (const char* text_file : {"replace.txt", "replace2.txt"}) {
      EXPECT_EQ(test::read_bytes(windows_app->dir() / text_file), crlf_lines(test::read_bytes(linux_app->dir() / text_file)))
          << name << " " << text_file;
    }
  }
}

// A golden case converted on Windows gives the case's own files.
TEST_F(WineCommandLine, ConvertGivesTheGoldenCasesFiles) {
  const test::GoldenCase golden = test::golden_case("kanji-sentence");
  const fs::path folder = inputs->path() / "見本 フォルダ";
  fs::create_directories(folder);
  const fs::path input = golden.write_input(folder);
  const auto r = Wine::instance().run(windows_app->program(), {"convert", "--voice", "none", windows_path(input)});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, golden.blocks);
  EXPECT_EQ(r.err, golden.diagnostics);
  EXPECT_EQ(test::independent_read_docx({windows_app->dir() / "save" / "hiragana.docx", windows_app->dir() / "save" / "hangul.docx"}),
            (std::vector<std::vector<std::string>>{{*golden.hiragana}, {*golden.hangul}}));
  EXPECT_EQ(test::read_bytes(windows_app->dir() / "replace.txt"), crlf_lines(golden.replace.value()));
}

TEST_F(WineCommandLine, SpeakWithEitherVoiceOverTheLoopbackServer) {
  test::TtsServer server;
  ProcessOptions options;
  options.input = "안녕하세요";
  // By name: Schannel (curl 7.88) matches a certificate against a host's
  // DNS name only, never against an IP address.
  const std::string host = "localhost:" + std::to_string(server.port());
  options.env["TAVELIO_NAVER_HOST"] = host;
  options.env["TAVELIO_GOOGLE_TTS_URL"] = "https://" + host + "/translate_tts";
  options.env["CURL_CA_BUNDLE"] = windows_path(server.ca_bundle());
  options.env["TAVELIO_SPEECH_CACHE"] = "off";
  const fs::path folder = inputs->path() / "音声 フォルダ";
  fs::create_directories(folder);
  const struct {
    const char* voice;
    const char* request_path;
  } voices[] = {{"naver", "/api/nvoice"}, {"google", "/translate_tts"}};
  for (const auto& v : voices) {
    const fs::path out = folder / (std::string("音声 ") + v.voice + ".mp3");
    const auto r = Wine::instance().run(windows_app->program(), {"speak", "--voice", v.voice, "--out", windows_path(out)}, options);
    EXPECT_EQ(r.exit_code, 0) << v.voice << "\n" << r.err;
    ASSERT_FALSE(server.requests().empty()) << v.voice;
    EXPECT_EQ(server.requests().back().path, v.request_path);
    EXPECT_EQ(test::read_bytes(out), test::TtsServer::body(server.requests().back().number, "안녕하세요")) << v.voice;
  }

  // A server whose certificate the bundle does not vouch for is refused.
  options.env["CURL_CA_BUNDLE"] = windows_path(server.other_ca_bundle());
  const std::size_t before = server.requests().size();
  const fs::path refused = folder / "refused.mp3";
  const auto untrusted = Wine::instance().run(windows_app->program(), {"speak", "--out", windows_path(refused)}, options);
  EXPECT_EQ(untrusted.exit_code, 1) << untrusted.err;
  EXPECT_FALSE(fs::exists(refused));
  EXPECT_EQ(server.requests().size(), before);

  // Nothing listens: the same message as on Linux.
  options.env["TAVELIO_NAVER_HOST"] = "127.0.0.1:1";
  const Both unreachable = run_both({"speak", "--out", (folder / "x.mp3").string()},
                                    {"speak", "--out", windows_path(folder / "x.mp3")}, options);
  EXPECT_EQ(unreachable.on_linux.exit_code, 1);
  expect_same_output(unreachable, "unreachable");
}

// A folder without icon.ico is no application directory (as a folder the
// user may not write, C:\Program Files, is not): the program keeps its
// files in the user's local application data folder, which the shell names.
TEST(WineDataFolder, OutsideAnApplicationDirectoryTheFilesGoToLocalAppData) {
  test::WindowsDistCopy app;
  fs::remove(app.dir() / "icon.ico");
  const auto cache = Wine::instance().run(app.program(), {"cache"});
  ASSERT_EQ(cache.exit_code, 0) << cache.err;
  const std::string first_line = cache.out.substr(0, cache.out.find('\n'));
  const std::string tail = "\\AppData\\Local\\Tavelio\\cache\\speech";
  ASSERT_TRUE(first_line.starts_with("C:\\") && first_line.ends_with(tail)) << first_line;

  // The Windows folder as Linux sees it, inside the Wine prefix.
  std::string inside_prefix = first_line.substr(3, first_line.size() - 3 - tail.size());
  std::replace(inside_prefix.begin(), inside_prefix.end(), '\\', '/');
  const fs::path data = fs::path(Wine::instance().env().at("WINEPREFIX")) / "drive_c" / inside_prefix / "AppData/Local/Tavelio";
  fs::remove_all(data);
  test::TempDir inputs;
  test::write_bytes(inputs / "in.txt", "かな");
  const auto r = Wine::instance().run(app.program(), {"convert", "--voice", "none", windows_path(inputs / "in.txt")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(test::independent_read_docx(data / "save" / "hangul.docx"), std::vector<std::string>{"카나"});
  EXPECT_FALSE(fs::exists(app.dir() / "save"));
  fs::remove_all(data);
}

}  // namespace
}  // namespace tavelio
