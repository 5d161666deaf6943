#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "platform/directory_lock.h"

#include "convert/messages.h"
#include "program/version.h"
#include "speech/speech_stage.h"
#include "tests/support/dist_copy.h"
#include "tests/support/docx_fixtures.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/golden_case.h"
#include "tests/support/mpeg_frames.h"
#include "tests/support/process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/tts_server.h"
#include "tests/support/wait_until.h"

namespace tavelio {
namespace {

using test::DistCopy;
using test::ProcessOptions;
using test::run_process;

ProcessOptions with_input(std::string input) {
  ProcessOptions options;
  options.input = std::move(input);
  return options;
}

TEST(CommandLine, HangulIsByteExact) {
  DistCopy app;
  const auto r = run_process({app.program(), "hangul"}, with_input("きょうは\u3000いいてんきです。\u3000\nabc"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "쿄우와\u3000이이텐키데스。\u3000\nabc");
}

TEST(CommandLine, ReadingFoldsReadsAndCleansUp) {
  DistCopy app;
  const auto r = run_process({app.program(), "reading"}, with_input("私は学校へ行く。\nを"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "わたしは\u3000がっこうへ\u3000いく。\u3000\u3000を\u3000");
  EXPECT_EQ(run_process({app.program(), "reading"}, with_input("\x82\xA0")).exit_code, 1);
}

// The command's output is the golden case's: its blocks on standard
// output, its diagnostic lines on standard error, its documents.
void expect_golden_conversion(const test::GoldenCase& golden, const DistCopy& app, const test::ProcessResult& r) {
  EXPECT_EQ(r.exit_code, golden.converts() ? 0 : 1) << r.err;
  EXPECT_EQ(r.out, golden.blocks);
  EXPECT_EQ(r.err, golden.diagnostics);
  if (golden.converts()) {
    EXPECT_EQ(test::independent_read_docx({app.dir() / "save" / "hiragana.docx", app.dir() / "save" / "hangul.docx"}),
              (std::vector<std::vector<std::string>>{{*golden.hiragana}, {*golden.hangul}}));
  }
}

TEST(CommandLine, ConvertPrintsTheBlocksAndWritesBothDocuments) {
  DistCopy app;
  const test::GoldenCase golden = test::golden_case("kanji-sentence");
  const auto txt = app.dir() / "in put.txt";
  test::write_bytes(txt, golden.input);
  expect_golden_conversion(golden, app, run_process({app.program(), "convert", "--voice", "none", txt.string()}));
  EXPECT_EQ(test::read_bytes(app.dir() / "replace.txt"), golden.replace.value());
  EXPECT_TRUE(std::filesystem::exists(app.dir() / "replace2.txt"));
}

// The pane cuts a long result text; printed, both blocks keep all of it.
TEST(CommandLine, ConvertPrintsLongResultsWhole) {
  DistCopy app;
  const auto txt = app.dir() / "long.txt";
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "あさひ。";
  test::write_bytes(txt, text);
  const auto r = run_process({app.program(), "convert", "--voice", "none", txt.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto hiragana = test::independent_read_docx(app.dir() / "save" / "hiragana.docx");
  const auto hangul = test::independent_read_docx(app.dir() / "save" / "hangul.docx");
  ASSERT_EQ(hiragana.size(), 1u);
  ASSERT_EQ(hangul.size(), 1u);
  ASSERT_GT(hiragana[0].size(), 3 * kResultTextLimit) << "longer than the pane shows";
  EXPECT_EQ(r.out, result_block(ResultKind::hiragana, hiragana[0], SIZE_MAX) + result_block(ResultKind::hangul, hangul[0], SIZE_MAX));
  EXPECT_EQ(r.out.find("長いため"), std::string::npos);
}

TEST(CommandLine, ConvertReadsWordDocuments) {
  DistCopy app;
  const test::GoldenCase golden = test::golden_case("word-document");
  ProcessOptions elsewhere;
  elsewhere.working_dir = "/";  // paths come from the program's own directory
  expect_golden_conversion(
      golden, app, run_process({app.program(), "convert", "--voice", "none", golden.write_input(app.dir()).string()}, elsewhere));
}

TEST(CommandLine, ChangesPrintsTheAddedTextAndTheDiagnosticLines) {
  DistCopy app;
  const auto old_txt = app.dir() / "old.txt", new_txt = app.dir() / "new.txt";
  test::write_bytes(old_txt, "abc\r\n");
  test::write_bytes(new_txt, "ab c+d\n");
  const auto r = run_process({app.program(), "changes", old_txt.string(), new_txt.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "d");
  EXPECT_EQ(r.err, "+  \n+ +\n+ d\n");

  test::write_bytes(app.dir() / "sjis.txt", "\x82\xA0");
  struct Failure {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } const failures[] = {
      {{(app.dir() / "none.txt").string(), new_txt.string()}, 1, "tavelio: cannot open " + (app.dir() / "none.txt").string() + ": No such file or directory\n"},
      {{old_txt.string(), (app.dir() / "sjis.txt").string()}, 1, "tavelio: " + (app.dir() / "sjis.txt").string() + " is not UTF-8\n"},
      {{old_txt.string()}, 2, "tavelio: changes takes OLD and NEW (see --help)\n"},
  };
  for (const auto& f : failures) {
    std::vector<std::string> argv = {app.program(), "changes"};
    argv.insert(argv.end(), f.args.begin(), f.args.end());
    const auto failed = run_process(argv);
    EXPECT_EQ(failed.exit_code, f.exit_code);
    EXPECT_EQ(failed.err, f.err);
    EXPECT_EQ(failed.out, "");
  }
}

// Change-only mode's golden sequence: each run keeps the text it read in
// the program's directory for the next.
TEST(CommandLine, ConvertOnlyChangesKeepsThePreviousTextInTheProgramsDirectory) {
  DistCopy app;
  for (const test::GoldenCase& golden : test::golden_steps("change-only")) {
    SCOPED_TRACE(golden.name);
    const auto input = golden.write_input(app.dir());
    expect_golden_conversion(golden, app,
                             run_process({app.program(), "convert", "--voice", "none", "--only-changes", input.string()}));
    EXPECT_EQ(test::read_bytes(app.dir() / "before_text.txt"), golden.input);
  }
}

TEST(CommandLine, ChunkPrintsTheTextPartsAsJson) {
  DistCopy app;
  const auto r = run_process({app.program(), "chunk"}, with_input("안녕? \"네\"\t\\。" + std::string(100, 'x')));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "[\"안녕?\", \"\\\"네\\\"\\u0009\\\\\", \"" + std::string(100, 'x') + "\"]\n");
  EXPECT_EQ(run_process({app.program(), "chunk"}, with_input("。。")).out, "[]\n");
}

// 1 MiB of Hangul is many hours of speech; a longer text (16 MiB of
// Japanese can give 80 MiB of it) is refused before it is cut into parts.
TEST(CommandLine, ChunkAndSpeakRefuseATextOverOneMiB) {
  DistCopy app;
  test::TtsServer server;
  std::string one_mib;
  for (int i = 0; i < 349525; ++i) one_mib += "가";
  one_mib += " ";
  ASSERT_EQ(one_mib.size(), 1u << 20);
  ProcessOptions fits = with_input(one_mib);
  const auto chunked = run_process({app.program(), "chunk"}, fits);
  EXPECT_EQ(chunked.exit_code, 0) << chunked.err;
  EXPECT_TRUE(chunked.out.starts_with("[\"가가")) << "1 MiB is cut into parts";

  ProcessOptions over = with_input(one_mib + " ");
  over.env = server.env();
  const std::string message = "text for speech too long: 1048577 bytes, at most 1 MiB (1048576 bytes)\n";
  const auto out = app.dir() / "sound.mp3";
  struct Case {
    std::vector<std::string> argv;
    std::string err;
  } const cases[] = {
      {{app.program(), "chunk"}, "tavelio: " + message},
      {{app.program(), "speak", "--voice", "naver", "--out", out.string()}, message},
      {{app.program(), "speak", "--voice", "google", "--out", out.string()}, message},
  };
  for (const Case& c : cases) {
    const auto r = run_process(c.argv, over);
    EXPECT_EQ(r.exit_code, 1) << c.argv[1];
    EXPECT_EQ(r.err, c.err) << c.argv[1];
    EXPECT_EQ(r.out, "") << c.argv[1];
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(server.requests().empty());
}

TEST(CommandLine, SpeakWithEitherVoiceAndFailures) {
  DistCopy app;
  test::TtsServer server;
  ProcessOptions options = with_input("안녕하세요");
  options.env = server.env();
  for (const char* voice : {"naver", "google"}) {
    const auto out = app.dir() / (std::string(voice) + ".mp3");
    const auto r = run_process({app.program(), "speak", "--voice", voice, "--out", out.string()}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(test::read_bytes(out), test::TtsServer::body(server.requests().back().number, "안녕하세요"));
  }
  EXPECT_EQ(server.requests().at(0).path, "/api/nvoice");
  EXPECT_EQ(server.requests().at(1).path, "/translate_tts");

  const auto default_out = run_process({app.program(), "speak"}, options);
  EXPECT_EQ(default_out.exit_code, 0) << default_out.err;
  EXPECT_TRUE(std::filesystem::exists(app.dir() / "save" / "sound.mp3"));

  options.env["TAVELIO_NAVER_HOST"] = "127.0.0.1:1";  // nothing listens there
  const auto unreachable = run_process({app.program(), "speak", "--out", (app.dir() / "x.mp3").string()}, options);
  EXPECT_EQ(unreachable.exit_code, 1);
  EXPECT_EQ(unreachable.err, "Failed to connect. Probable cause: Unknown\n");
  EXPECT_EQ(run_process({app.program(), "speak"}, with_input("")).err, "No text to speak\n");
}

// The voice on the device needs no server at all (the online voices' are
// pointed where nothing listens): both commands speak with it, and the
// sound of a conversion is the sound of its Hangul text, byte for byte.
TEST(CommandLine, TheDeviceVoiceSpeaksWithoutAnyServer) {
  DistCopy app;
  ProcessOptions options = with_input("안녕하세요。　반갑습니다。");
  options.env = {{"TAVELIO_NAVER_HOST", "127.0.0.1:1"}, {"TAVELIO_GOOGLE_TTS_URL", "https://127.0.0.1:1/translate_tts"}};
  const auto out = app.dir() / "device.mp3";
  const auto spoken = run_process({app.program(), "speak", "--voice", "device", "--out", out.string()}, options);
  EXPECT_EQ(spoken.exit_code, 0) << spoken.err;
  const test::MpegStream mp3 = test::read_mpeg_frames(test::read_bytes(out));
  EXPECT_EQ(mp3.error, "") << mp3;
  EXPECT_GT(mp3.seconds(), 1.0) << mp3;
  const std::string first = test::read_bytes(out);
  EXPECT_EQ(run_process({app.program(), "speak", "--voice", "device", "--out", out.string()}, options).exit_code, 0);
  EXPECT_TRUE(test::read_bytes(out) == first) << "another process, the same bytes";

  const auto txt = app.dir() / "in.txt";
  test::write_bytes(txt, "かな。");
  const auto converted = run_process({app.program(), "convert", "--voice", "device", txt.string()}, options);
  EXPECT_EQ(converted.exit_code, 0) << converted.err;
  const std::string hangul = test::independent_read_docx(app.dir() / "save" / "hangul.docx").at(0);
  EXPECT_EQ(converted.out, result_block(ResultKind::hiragana, "かな。\u3000") + result_block(ResultKind::hangul, hangul) +
                               generating_banner() + speech_notice());
  const auto alone = run_process({app.program(), "speak", "--voice", "device", "--out", out.string()}, with_input(hangul));
  EXPECT_EQ(alone.exit_code, 0) << alone.err;
  EXPECT_TRUE(test::read_bytes(app.dir() / "save" / "sound.mp3") == test::read_bytes(out));

  const auto nothing = run_process({app.program(), "speak", "--voice", "device", "--out", out.string()}, with_input("。"));
  EXPECT_EQ(nothing.exit_code, 1);
  EXPECT_EQ(nothing.err, "device voice: nothing to speak in the text\n");
  for (const char* cmd : {"convert", "speak"})
    EXPECT_NE(run_process({app.program(), cmd, "--help"}).out.find("device"), std::string::npos) << cmd;
}

// --out names what the sound goes to: a link is followed and the file it
// names replaced whole; a FIFO or a device is written into and stays what it
// is; a directory is refused. Never a special file replaced by a regular one.
TEST(CommandLine, SpeakOutFollowsLinksStreamsIntoSpecialFilesAndRefusesDirectories) {
  namespace fs = std::filesystem;
  DistCopy app;
  test::TtsServer server;
  ProcessOptions options = with_input("콘니치와");
  options.env = server.env();
  const fs::path d = app.dir() / "d";
  fs::create_directories(d / "dir");
  { std::ofstream(d / "precious.txt") << "precious"; }
  fs::create_symlink("precious.txt", d / "link");
  fs::create_symlink("/dev/null", d / "null");
  ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
  const auto speak = [&](const char* out) {
    return run_process({app.program(), "speak", "--out", (d / out).string()}, options);
  };

  const auto to_link = speak("link");
  EXPECT_EQ(to_link.exit_code, 0) << to_link.err;
  EXPECT_TRUE(fs::is_symlink(d / "link"));
  EXPECT_EQ(test::read_bytes(d / "precious.txt"), test::TtsServer::body(server.requests().back().number, "콘니치와"));

  const auto to_device = speak("null");
  EXPECT_EQ(to_device.exit_code, 0) << to_device.err;
  EXPECT_TRUE(fs::is_symlink(d / "null"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A reader in place first, so that the program's open does not wait; the
  // sound is small enough to wait in the pipe's buffer.
  const int fifo = open((d / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  const auto to_fifo = speak("fifo");
  std::string through_fifo;
  char buffer[4096];
  for (ssize_t n; (n = read(fifo, buffer, sizeof buffer)) > 0;) through_fifo.append(buffer, static_cast<std::size_t>(n));
  close(fifo);
  EXPECT_EQ(to_fifo.exit_code, 0) << to_fifo.err;
  EXPECT_TRUE(fs::is_fifo(d / "fifo"));
  EXPECT_EQ(through_fifo, test::TtsServer::body(server.requests().back().number, "콘니치와"));

  const auto to_dir = speak("dir");
  EXPECT_EQ(to_dir.exit_code, 1);
  EXPECT_NE(to_dir.err.find("it is a directory"), std::string::npos) << to_dir.err;
  EXPECT_TRUE(fs::is_directory(d / "dir"));
  for (const auto& e : fs::directory_iterator(d))
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "left behind: " << e.path();
}

TEST(CommandLine, ConvertSpeaksAndPlaysOnRequest) {
  DistCopy app;
  test::TtsServer server;
  test::FakeLauncher launcher;
  const auto txt = app.dir() / "in.txt";
  test::write_bytes(txt, "かな");
  ProcessOptions options;
  options.env = server.env();
  options.env["PATH"] = launcher.path_variable();

  const auto naver = run_process({app.program(), "convert", "--voice", "naver", txt.string()}, options);
  EXPECT_EQ(naver.exit_code, 0) << naver.err;
  EXPECT_EQ(naver.out, result_block(ResultKind::hiragana, "かな") + result_block(ResultKind::hangul, "카나") +
                           generating_banner() + speech_notice());
  EXPECT_EQ(server.requests().back().path, "/api/nvoice");
  EXPECT_TRUE(launcher.calls().empty());

  const auto played = run_process({app.program(), "convert", "--play", txt.string()}, options);
  EXPECT_EQ(played.exit_code, 0) << played.err;
  EXPECT_EQ(server.requests().back().path, "/translate_tts");
  EXPECT_EQ(launcher.calls(), std::vector<std::vector<std::string>>{{(app.dir() / "save" / "sound.mp3").string()}});

  const auto silent = run_process({app.program(), "convert", "--voice", "none", txt.string()}, options);
  EXPECT_EQ(silent.out, result_block(ResultKind::hiragana, "かな") + result_block(ResultKind::hangul, "카나"));
  EXPECT_EQ(run_process({app.program(), "convert", "--voice", "loud", txt.string()}).exit_code, 2);

  // No launcher on PATH: the sound is made, and standard error says why it
  // was not played.
  options.env["PATH"] = (app.dir() / "no-such-dir").string();
  const auto unplayed = run_process({app.program(), "convert", "--play", txt.string()}, options);
  EXPECT_EQ(unplayed.exit_code, 0);
  EXPECT_NE(unplayed.err.find("tavelio: cannot start xdg-open for " + (app.dir() / "save" / "sound.mp3").string() + ": "),
            std::string::npos)
      << unplayed.err;

  // The documents are written but the speech fails: its own exit status.
  options.env["TAVELIO_NAVER_HOST"] = "127.0.0.1:1";  // nothing listens there
  options.env["TAVELIO_SPEECH_CACHE"] = "off";
  test::write_bytes(txt, "たべる");
  const auto unspoken = run_process({app.program(), "convert", "--voice", "naver", txt.string()}, options);
  EXPECT_EQ(unspoken.exit_code, 3) << unspoken.err;
  EXPECT_EQ(unspoken.out, result_block(ResultKind::hiragana, "たべる") + result_block(ResultKind::hangul, "타베루") +
                              generating_banner() + offline_voice_notice() + speech_error_block());
  EXPECT_EQ(test::independent_read_docx(app.dir() / "save" / "hangul.docx"), std::vector<std::string>{"타베루"});
}

// A player that stays open: a launcher still running after the command's
// wait (xdg-open without a desktop runs the player itself until it is
// closed) is left running, and the command ends with status 0, saying so.
// The launcher keeps the command's output open, so the test lets it end
// once the command has said it no longer waits.
TEST(CommandLine, ConvertDoesNotWaitForAPlayerThatStaysOpen) {
  DistCopy app;
  test::TtsServer server;
  test::FakeLauncher launcher(test::FakeLauncher::Mode::stays_until_release);
  const auto txt = app.dir() / "in.txt";
  test::write_bytes(txt, "かな");
  const std::string gave_up =
      "tavelio: the player's launcher still runs after 5 s (it may stay until the player is closed); not waiting for it\n";
  ProcessOptions options;
  options.env = server.env();
  options.env["PATH"] = launcher.path_variable();
  std::optional<int> ended_when_given_up;
  options.on_err = [&](const std::string& err) {
    if (ended_when_given_up || err.find(gave_up) == std::string::npos) return;
    ended_when_given_up = launcher.ended();
    launcher.release();
  };
  const auto played = run_process({app.program(), "convert", "--play", txt.string()}, options);
  EXPECT_EQ(played.exit_code, 0) << played.err;
  EXPECT_TRUE(played.err.ends_with(gave_up)) << played.err;
  EXPECT_EQ(ended_when_given_up, 0) << "the launcher had ended: nothing stayed open";
  EXPECT_EQ(launcher.calls(), std::vector<std::vector<std::string>>{{(app.dir() / "save" / "sound.mp3").string()}});
}

// Output that cannot be written whole (here /dev/full, as a full disk) is
// each command's failure, said on standard error, whatever it printed.
TEST(CommandLine, OutputThatCannotBeWrittenIsAFailure) {
  DistCopy app;
  const auto txt = app.dir() / "in.txt", empty = app.dir() / "empty.txt";
  test::write_bytes(txt, "かな");
  test::write_bytes(empty, "");
  const std::string file = txt.string();
  const std::vector<std::vector<std::string>> commands = {
      {"--version"}, {"--help"}, {"hangul", "--help"},            {"hangul"},
      {"reading"},   {"chunk"},  {"changes", empty.string(), file}, {"convert", "--voice", "none", file},
      {"cache"},
  };
  for (const auto& command : commands) {
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" > /dev/full", app.program()};
    argv.insert(argv.end(), command.begin(), command.end());
    const auto r = run_process(argv, with_input("かな"));
    EXPECT_EQ(r.exit_code, 1) << command.front() << ": " << r.err;
    EXPECT_NE(r.err.find("tavelio: cannot write standard output: No space left on device\n"), std::string::npos)
        << command.front() << ": " << r.err;
  }
}

// A small Word document of millions of empty paragraphs: its text would be
// over the limit, and its parsed XML would take gigabytes. The job ends
// with the "too large" block within a bounded address space.
TEST(CommandLine, AWordDocumentOfMillionsOfEmptyParagraphsIsRefusedInBoundedMemory) {
  DistCopy app;
  constexpr std::size_t kParagraphs = 17'000'000;  // the text: one line break fewer, just over 16 MiB
  std::string body;
  body.reserve(kParagraphs * 6);
  for (std::size_t i = 0; i < kParagraphs; ++i) body += "<w:p/>";
  const auto doc = app.dir() / "empty.docx";
  test::write_bytes(doc, test::docx_with_body(body));
  body = std::string();
  EXPECT_LT(std::filesystem::file_size(doc), 1u << 20) << "a small file";

  // 1.5 GB of address space for the whole program: far below what the
  // parsed XML alone would need (about 64 bytes per element). The
  // sanitizers' shadow memory needs an unbounded address space.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const std::string limit = "";
#else
  const std::string limit = "ulimit -v 1500000; ";
#endif
  const auto r = run_process({"/bin/sh", "-c", limit + "exec \"$0\" convert --voice none \"$1\"", app.program(),
                              doc.string()});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.out, too_large_error()) << r.err;
  EXPECT_FALSE(std::filesystem::exists(app.dir() / "replace.txt"));
}

TEST(CommandLine, ConvertTakesAFileNamedLikeAnOptionAfterTheEndOfOptions) {
  DistCopy app;
  test::write_bytes(app.dir() / "-dash.txt", "かな");
  ProcessOptions options;
  options.working_dir = app.dir();
  const auto r = run_process({app.program(), "convert", "--voice", "none", "--", "-dash.txt"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(test::independent_read_docx(app.dir() / "save" / "hangul.docx"), std::vector<std::string>{"카나"});
  EXPECT_EQ(run_process({app.program(), "convert", "--", "a.txt", "b.txt"}, options).exit_code, 2);
}

// Files are made as folders are: with what the umask allows.
TEST(CommandLine, TheUmaskDecidesEveryFilesMode) {
  namespace fs = std::filesystem;
  DistCopy app;
  test::TtsServer server;
  test::write_bytes(app.dir() / "in.txt", "かな");
  ProcessOptions options;
  options.env = server.env();
  options.env["TAVELIO_SPEECH_CACHE"] = "on";
  options.working_dir = app.dir();
  const auto r =
      run_process({"/bin/sh", "-c", "umask 002; exec \"$0\" convert --voice naver in.txt", app.program()}, options);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::perms group_writable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::group_write | fs::perms::others_read;
  for (const fs::path& file : {app.dir() / "save" / "hiragana.docx", app.dir() / "save" / "hangul.docx",
                               app.dir() / "save" / "sound.mp3", app.dir() / "replace.txt", app.dir() / "tavelio.lock"})
    EXPECT_EQ(fs::status(file).permissions(), group_writable) << file;
  for (const auto& entry : fs::directory_iterator(app.dir() / "cache" / "speech"))
    EXPECT_EQ(entry.status().permissions(), group_writable) << entry.path();
}

// A data directory where no file can be made: the error block names that
// folder, which the user can find, not the lock file inside it.
TEST(CommandLine, AFolderWhereNoFileCanBeMadeIsNamedInTheBlock) {
  namespace fs = std::filesystem;
  DistCopy app;
  fs::remove(app.dir() / "icon.ico");  // no application directory: the user's folders
  test::write_bytes(app.dir() / "in.txt", "かな");
  test::write_bytes(app.dir() / "a-file", "");
  ProcessOptions options;
  options.env = {{"XDG_DATA_HOME", (app.dir() / "a-file" / "data").string()},
                 {"XDG_CACHE_HOME", (app.dir() / "cache").string()}};
  const auto r = run_process({app.program(), "convert", "--voice", "none", (app.dir() / "in.txt").string()}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, folder_not_writable_error((app.dir() / "a-file" / "data" / "tavelio").string()));
  EXPECT_NE(r.err.find("conversion not started: cannot make files in "), std::string::npos) << r.err;
}

// A working file that cannot be replaced (here a folder in its place; on
// Windows a scanner holding it past the retries) ends the job with a block
// that names it, as a document that cannot be saved does.
TEST(CommandLine, AWorkingFileThatCannotBeReplacedIsNamedInTheBlock) {
  DistCopy app;
  test::write_bytes(app.dir() / "in.txt", "かな");
  std::filesystem::create_directories(app.dir() / "replace2.txt" / "inside");
  const auto r = run_process({app.program(), "convert", "--voice", "none", (app.dir() / "in.txt").string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, document_not_saved_error("replace2.txt"));
  EXPECT_NE(r.err.find("conversion stopped: "), std::string::npos) << r.err;
}

TEST(CommandLine, ExitStatusesAndHelp) {
  DistCopy app;
  const auto missing = run_process({app.program(), "convert", (app.dir() / "nothing.txt").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, no_file_error());
  EXPECT_EQ(run_process({app.program(), "convert"}).exit_code, 2);
  EXPECT_EQ(run_process({app.program(), "frobnicate"}).exit_code, 2);
  EXPECT_EQ(run_process({app.program(), "hangul", "extra"}).exit_code, 2);
  // A name that is no command opens the window only when it names a file:
  // a mistyped command stays an error, and so does a missing file.
  const auto no_such = run_process({app.program(), (app.dir() / "nothing.txt").string()});
  EXPECT_EQ(no_such.exit_code, 2);
  EXPECT_NE(no_such.err.find("unknown command"), std::string::npos) << no_such.err;
  const auto no_such_after_dashes = run_process({app.program(), "--", (app.dir() / "nothing.txt").string()});
  EXPECT_EQ(no_such_after_dashes.exit_code, 2);
  EXPECT_NE(no_such_after_dashes.err.find("cannot open " + (app.dir() / "nothing.txt").string() + ": no such file"),
            std::string::npos)
      << no_such_after_dashes.err;
  EXPECT_EQ(run_process({app.program(), "--", app.dir().string()}).exit_code, 2);
  const auto version = run_process({app.program(), "--version"});
  EXPECT_EQ(version.out, std::string(version_num) + "\n");
  for (const char* cmd : {"hangul", "reading", "convert", "changes", "chunk", "speak", "cache"}) {
    const auto help = run_process({app.program(), cmd, "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find(std::string("usage: tavelio ") + cmd), std::string::npos) << cmd;
  }
  EXPECT_NE(run_process({app.program(), "--help"}).out.find("convert"), std::string::npos);
}

}  // namespace
}  // namespace tavelio

namespace tavelio {
namespace {

// Options whose on_err, once the program says that it waits for another
// program's job, runs `then` (once): the program cannot go on until `held`,
// that other job, lets it.
ProcessOptions on_waiting(std::optional<DirectoryLock>& held, std::function<void()> then) {
  ProcessOptions options;
  options.on_err = [&held, then = std::move(then)](const std::string& err) {
    if (held && err.find("tavelio: waiting for another conversion in ") != std::string::npos) {
      then();
      held.reset();
    }
  };
  return options;
}

// Two programs on one application directory share its working files: a job
// waits for the other's to end, says so, and writes nothing meanwhile.
TEST(CommandLine, AJobWaitsForAnotherProgramsJobOnTheSameDirectory) {
  DistCopy app;
  const auto txt = app.dir() / "in.txt";
  test::write_bytes(txt, "あ");
  auto held = DirectoryLock::acquire(app.dir());  // another program's job
  ASSERT_TRUE(held);

  bool waited = false;
  const auto r = run_process({app.program(), "convert", "--voice", "none", txt.string()}, on_waiting(held, [&] {
                               waited = true;
                               EXPECT_FALSE(std::filesystem::exists(app.dir() / "replace.txt"))
                                   << "nothing is written before the lock is held";
                             }));
  EXPECT_TRUE(waited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("tavelio: waiting for another conversion in " + app.dir().string() + " to end\n")) << r.err;
  EXPECT_EQ(test::independent_read_docx(app.dir() / "save" / "hiragana.docx"), std::vector<std::string>{"あ"});
}

// Many pairs of programs converting different texts at once: each prints and
// saves its own text, never the other's.
TEST(CommandLine, TwoProgramsNeverMixTheirTexts) {
  DistCopy app;
  std::string a, b, a_hangul, b_hangul;
  for (int i = 0; i < 3000; ++i) {
    a += "あいうえお";
    b += "かきくけこ";
    a_hangul += "아이우에오";
    b_hangul += "카키쿠케코";
  }
  test::write_bytes(app.dir() / "a.txt", a);
  test::write_bytes(app.dir() / "b.txt", b);
  for (int round = 0; round < 8; ++round) {
    test::ProcessResult ra, rb;
    std::thread ta([&] { ra = run_process({app.program(), "convert", "--voice", "none", (app.dir() / "a.txt").string()}); });
    std::thread tb([&] { rb = run_process({app.program(), "convert", "--voice", "none", (app.dir() / "b.txt").string()}); });
    ta.join();
    tb.join();
    ASSERT_EQ(ra.exit_code, 0) << ra.err;
    ASSERT_EQ(rb.exit_code, 0) << rb.err;
    // Standard error holds each job's hiragana and Hangul lines, after the
    // line that says it waited, if it did.
    EXPECT_TRUE(ra.err.ends_with("\n" + a + "\n" + a_hangul + "\n") || ra.err == a + "\n" + a_hangul + "\n") << round;
    EXPECT_TRUE(rb.err.ends_with("\n" + b + "\n" + b_hangul + "\n") || rb.err == b + "\n" + b_hangul + "\n") << round;
  }
}

}  // namespace
}  // namespace tavelio

namespace tavelio {
namespace {

// A text of three parts (cut at each "。").
const std::string kThreeParts =
    "첫째 문장은 조금 길게 써서 세 문장을 합치면 백 자를 넘기려고 하는 문장입니다。"
    "둘째 문장도 마찬가지로 길게 이어서 써 보는데 이것도 꽤 긴 문장입니다。"
    "셋째 문장까지 오면 전체가 백 자를 넘어서 세 부분으로 나뉩니다。";

// Runs the program with standard error on a pseudo-terminal and returns
// what appeared there; standard input from `input_file`, output discarded.
std::string stderr_on_a_terminal(const std::vector<std::string>& argv, const std::filesystem::path& input_file,
                                 const std::map<std::string, std::string>& env) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(input_file.c_str(), O_RDONLY);
    const int null = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(null, 1);
    dup2(slave, 2);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(slave);
  std::string seen;
  char buffer[256];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(n));
  close(master);  // read ends with EIO once the program has closed the terminal
  int status = 0;
  waitpid(pid, &status, 0);
  return seen;
}

TEST(CommandLine, SpeakFetchesOnlyWhatTheCacheLacks) {
  DistCopy app;
  test::TtsServer server;
  ProcessOptions options = with_input(kThreeParts);
  options.env = server.env();
  options.env["TAVELIO_SPEECH_CACHE"] = "on";  // whatever the tests run with
  const auto speak = [&](const char* out) {
    const std::size_t before = server.requests().size();
    const auto r = run_process({app.program(), "speak", "--out", (app.dir() / out).string()}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no progress when standard error is no terminal";
    return server.requests().size() - before;
  };
  const auto cache_report = [&](const char* extra = nullptr) {
    std::vector<std::string> argv{app.program(), "cache"};
    if (extra) argv.push_back(extra);
    return run_process(argv, options).out;
  };
  const std::string dir_line = (app.dir() / "cache" / "speech").string() + "\n";
  EXPECT_EQ(cache_report(), dir_line + "entries: 0\nbytes: 0\n");

  EXPECT_EQ(speak("a.mp3"), 3u);
  EXPECT_EQ(speak("b.mp3"), 0u);
  EXPECT_EQ(test::read_bytes(app.dir() / "a.mp3"), test::read_bytes(app.dir() / "b.mp3"));
  const auto entries_bytes = [&] {
    std::uintmax_t bytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(app.dir() / "cache" / "speech")) bytes += e.file_size();
    return bytes;
  };
  EXPECT_EQ(cache_report(), dir_line + "entries: 3\nbytes: " + std::to_string(entries_bytes()) + "\n");

  options.env["TAVELIO_SPEECH_CACHE"] = "off";
  EXPECT_EQ(speak("c.mp3"), 3u);
  EXPECT_TRUE(cache_report().ends_with("\nentries: 3\nbytes: " + std::to_string(entries_bytes()) +
                                       "\nnot in use: TAVELIO_SPEECH_CACHE is off\n"));
  options.env["TAVELIO_SPEECH_CACHE"] = "on";

  EXPECT_EQ(cache_report("--clear"), dir_line + "entries: 0\nbytes: 0\n");
  EXPECT_EQ(speak("d.mp3"), 3u);
  EXPECT_EQ(run_process({app.program(), "cache", "--all"}).exit_code, 2);
}

// A cache whose folder the user may not change (root's, for an ordinary
// user): --clear names every entry that stayed and fails.
TEST(CommandLine, CacheClearThatCannotRemoveSaysWhichEntriesStayed) {
  namespace fs = std::filesystem;
  DistCopy app;
  test::TtsServer server;
  ProcessOptions options = with_input(kThreeParts);
  options.env = server.env();
  options.env["TAVELIO_SPEECH_CACHE"] = "on";
  ASSERT_EQ(run_process({app.program(), "speak", "--out", (app.dir() / "a.mp3").string()}, options).exit_code, 0);
  const fs::path speech = app.dir() / "cache" / "speech";

  // Root may remove anything: the program runs as nobody then, in a folder
  // it may write (so that it keeps its files there) with root's cache in it.
  std::vector<std::string> argv{app.program(), "cache", "--clear"};
  if (geteuid() == 0) {
    for (fs::path p = app.dir(); p != p.root_path(); p = p.parent_path())
      fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(app.dir(), fs::perms::all);
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  } else {
    fs::permissions(speech, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const auto r = run_process(argv, options);
  fs::permissions(speech, fs::perms::owner_all);
  EXPECT_EQ(r.exit_code, 1);
  std::size_t named = 0;
  for (const auto& entry : fs::directory_iterator(speech)) {
    EXPECT_NE(r.err.find("tavelio: cannot remove " + entry.path().string() + ": Permission denied\n"), std::string::npos)
        << r.err;
    ++named;
  }
  EXPECT_EQ(named, 3u);
  EXPECT_NE(r.out.find("\nentries: 3\n"), std::string::npos) << r.out;
}

// The program in the background, its standard input from `input`, its
// output thrown away, for a test to signal.
pid_t start_in_background(const std::vector<std::string>& argv, const std::filesystem::path& input,
                          const std::filesystem::path& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(input.c_str(), O_RDONLY), null = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Its exit status, or -1 when it has not ended within a minute (then killed).
int exit_status_within_a_minute(pid_t pid) {
  int status = 0;
  if (!test::wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ctrl-C, kill or a closed terminal while the sound is being fetched: the
// program stops as when the window is closed, removes its part file, keeps
// the earlier sound, and exits with 128 + the signal's number.
TEST(CommandLine, ATerminationSignalDuringTheSpeechStopsAndLeavesNothingBehind) {
  namespace fs = std::filesystem;
  DistCopy app;
  std::string silent;  // every request held without an answer
  for (int n = 1; n <= 20; ++n) silent += (n > 1 ? ", " : "") + std::to_string(n);
  test::TtsServer server(R"({"silent": [)" + silent + "]}");
  std::vector<std::unique_ptr<test::ScopedEnv>> env;  // for the programs started
  for (const auto& [name, value] : server.env()) env.push_back(std::make_unique<test::ScopedEnv>(name, value));
  env.push_back(std::make_unique<test::ScopedEnv>("TAVELIO_SPEECH_CACHE", "off"));
  test::write_bytes(app.dir() / "in.txt", "かな");
  test::write_bytes(app.dir() / "hangul.txt", "카나");
  const fs::path sound = app.dir() / "save" / "sound.mp3";
  const struct {
    std::vector<std::string> argv;
    fs::path input;
  } commands[] = {
      {{app.program(), "convert", "--voice", "naver", "in.txt"}, "/dev/null"},
      {{app.program(), "speak"}, app.dir() / "hangul.txt"},
      {{app.program(), "speak", "--voice", "google", "--out", sound.string()}, app.dir() / "hangul.txt"},
  };
  for (const auto& command : commands) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
      fs::create_directories(sound.parent_path());
      test::write_bytes(sound, "earlier");
      const std::size_t before = server.requests().size();
      const pid_t pid = start_in_background(command.argv, command.input, app.dir());
      ASSERT_TRUE(test::wait_until([&] { return server.requests().size() > before; })) << command.argv[1];
      kill(pid, sig);
      EXPECT_EQ(exit_status_within_a_minute(pid), 128 + sig) << command.argv[1] << " " << sig;
      EXPECT_EQ(test::read_bytes(sound), "earlier") << command.argv[1] << " " << sig;
      for (const auto& e : fs::directory_iterator(sound.parent_path()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "left behind: " << e.path();
    }
  }
}

// speak writes save/sound.mp3 only under the lock of the jobs' folder.
TEST(CommandLine, SpeakIntoTheSaveFolderWaitsForAJobOnIt) {
  DistCopy app;
  test::TtsServer server;
  auto held = DirectoryLock::acquire(app.dir());  // another program's job
  ASSERT_TRUE(held);
  bool waited = false;
  ProcessOptions options = on_waiting(held, [&] {
    waited = true;
    EXPECT_TRUE(server.requests().empty()) << "nothing is fetched before the lock is held";
  });
  options.input = "카나";
  options.env = server.env();
  const auto r = run_process({app.program(), "speak"}, options);
  EXPECT_TRUE(waited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("tavelio: waiting for another conversion in " + app.dir().string() + " to end\n")) << r.err;
  EXPECT_TRUE(std::filesystem::exists(app.dir() / "save" / "sound.mp3"));
}

TEST(CommandLine, ProgressOnATerminalIsRewrittenInPlaceAndEndsItsLine) {
  DistCopy app;
  test::TtsServer server;
  const auto input = app.dir() / "in.txt";
  test::write_bytes(input, kThreeParts);
  const auto out = (app.dir() / "x.mp3").string();
  // The second time the parts come from the cache, and are counted alike.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(stderr_on_a_terminal({app.program(), "speak", "--out", out}, input, server.env()),
              "\rpart 1 of 3\rpart 2 of 3\rpart 3 of 3\r\n")
        << round;
  }
  // A failure: the line ends before the message.
  auto env = server.env();
  env["TAVELIO_NAVER_HOST"] = "127.0.0.1:1";
  env["TAVELIO_SPEECH_CACHE"] = "off";
  EXPECT_EQ(stderr_on_a_terminal({app.program(), "speak", "--out", out}, input, env),
            "\rpart 1 of 3\r\nFailed to connect. Probable cause: Unknown\r\n");
  // convert reports the speech stage's parts too.
  test::write_bytes(app.dir() / "kana.txt", "かな");
  EXPECT_EQ(stderr_on_a_terminal({app.program(), "convert", "--voice", "naver", (app.dir() / "kana.txt").string()},
                                 input, server.env()),
            "かな\r\n카나\r\n\rpart 1 of 1\r\n");
}

}  // namespace
}  // namespace tavelio
