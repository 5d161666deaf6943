/*
 * Runs the speech stage end to end against a loopback speech server and checks what a user would
 * notice: the blocks shown in the pane, the bytes left in sound.mp3, and the outcome returned. The
 * fixture's speak() builds a job from shared files, state and pane and calls make_sound, so a test
 * sets the voice and auto mode flags in the state first and reads the results afterwards. Tests
 * that need a failing or silent service replace the server, and must call apply_env again before
 * speaking. The last test does without the fixture and follows the part cache across several jobs
 * in one directory.
 */
#include "speech/speech_stage.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <thread>

#include "convert/job_setup.h"
#include "speech/playback.h"
#include "speech/speech_part_cache.h"
#include "tests/support/docx_fixtures.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/mpeg_frames.h"
#include "tests/support/recording_pane.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tts_server.h"
#include "tests/support/wait_until.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::write_bytes;

using test::RecordingPane;

// Members are built in declaration order and destroyed in reverse: files takes its path from dir,
// so dir must stay above it, and the directory outlives everything that works in it.
class SpeechStageTest : public ::testing::Test {
 protected:
  // The default member initializers have run by now, so the server is already up when its settings
  // go into the environment. The save directory is made here because tests put an earlier sound in
  // it before the stage runs.
  SpeechStageTest() {
    fs::create_directory(files.save_dir());
    server->apply_env();
  }
  // Clearing the pane first lets a test compare blocks with exactly what this one call showed,
  // even inside a loop. The state, the files and the speech part cache carry over from call to
  // call. The default stop token has no source, so such a job can't be stopped.
  SpeechOutcome speak(const std::string& hangul, SpeechProgress* progress = nullptr, std::stop_token stop = {}) {
    pane.blocks.clear();
    const JobContext job{files, state, pane, out, out, {}, stop};
    return make_sound(job, hangul, progress);
  }
  // The names in the save directory other than the sound itself.
  std::vector<std::string> others_in_save() const {
    // Sorted because directory_iterator gives no particular order, and the tests compare whole
    // lists.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(files.save_dir()))
      if (e.path() != files.sound_mp3()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void stop_server() { server.reset(); }

  test::TempDir dir;
  WorkFiles files{dir.path()};
  SharedState state;
  RecordingPane pane;
  DiagnosticLines out{stdout};
  std::unique_ptr<test::TtsServer> server = std::make_unique<test::TtsServer>();
  test::FakeLauncher launcher;
};

// No voice chosen must behave like Google. The cases share one text on purpose, so the third may
// be answered from what the first one stored, and counting new requests would prove nothing.
TEST_F(SpeechStageTest, RadioChoiceSelectsTheEngine) {
  struct Case {
    std::optional<Voice> var_num;
    const char* path;
  } const cases[] = {{std::nullopt, "/translate_tts"}, {Voice::naver, "/api/nvoice"}, {Voice::google, "/translate_tts"}};
  for (const auto& c : cases) {
    state.var_num = c.var_num;
    EXPECT_EQ(speak("가나").kind, SpeechOutcome::Kind::written);
    // The engine that spoke: the one whose answer the sound is (a repeated
    // text may come from the speech part cache rather than a new request).
    std::string spoke_through;
    // The server's body depends on the request number as well as the text, so a match identifies
    // the very request that produced the sound, including one made by an earlier case.
    for (const auto& r : server->requests())
      if (read_bytes(files.sound_mp3()) == test::TtsServer::body(r.number, "가나")) spoke_through = r.path;
    EXPECT_EQ(spoke_through, c.path) << "var_num " << (c.var_num ? static_cast<int>(*c.var_num) : -1);
  }
  // The front request belongs to the first case, where no voice was set. Each syllable is three
  // UTF-8 bytes, so the two appear as six percent escapes, and raw_query also pins the order of
  // the parameters.
  const auto google = server->requests().front();
  EXPECT_EQ(google.keys, (std::vector<std::string>{"ie", "client", "tl", "q"}));
  EXPECT_EQ(google.raw_query, "ie=UTF-8&client=tw-ob&tl=ko&q=%EA%B0%80%EB%82%98");
}

// Both engines get the same text, and back() is still the current voice's request because the two
// ask different addresses and neither has fetched this text before.
TEST_F(SpeechStageTest, SuccessShowsBannerThenNoticeAndWritesTheSound) {
  for (const std::optional<Voice> voice : {std::optional<Voice>{}, std::optional(Voice::naver)}) {
    state.var_num = voice;
    const SpeechOutcome outcome = speak("가 나");
    EXPECT_EQ(outcome.kind, SpeechOutcome::Kind::written);
    EXPECT_EQ(outcome.reason, "");
    EXPECT_EQ(pane.blocks, (std::vector<std::string>{generating_banner(), speech_notice()}));
    EXPECT_EQ(read_bytes(files.sound_mp3()), test::TtsServer::body(server->requests().back().number, "가 나"));
  }
  EXPECT_EQ(speech_notice(), "\n\u3000+音声が生成されました。\n\n");
  const std::string banner = generating_banner();
  // The frame is 44 plus signs and a newline, hence 45 bytes. The middle line fits it when
  // full-width characters take two columns: 1 space, 12 characters and 8 spaces make 42, and the
  // two plus signs bring it to 44.
  EXPECT_EQ(banner.substr(0, 45), std::string(44, '+') + "\n");
  EXPECT_NE(banner.find("+\u3000音声を生成しています……\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000+\n"), std::string::npos);
  EXPECT_TRUE(banner.ends_with(std::string(44, '+') + "\n\n"));
  EXPECT_TRUE(launcher.calls().empty()) << "no auto-play for a job of the convert button";
}

// The job goes on by the stage's outcome: to its normal end once the sound
// is written, to the end of a speech failure (the command line's exit
// status 3) when not.
TEST_F(SpeechStageTest, TheJobEndsByTheStagesOutcome) {
  const test::ScopedEnv every_part_fetched("TAVELIO_SPEECH_CACHE", "off");  // so the second job asks the server
  write_bytes(dir / "in.txt", "かな");
  state.iniFile.set((dir / "in.txt").string());
  const JobContext job = make_job({files, state, pane, out, out, {speech_stage()}});
  EXPECT_EQ(thred_replace2hangul(job), JobEnd::normal);
  EXPECT_EQ(pane.blocks.back(), speech_notice());
  stop_server();
  // The same job runs a second time, now with the server gone. With the part cache on, the text of
  // the first run could be spoken without any request and this run would not fail.
  EXPECT_EQ(thred_replace2hangul(job), JobEnd::speech_failed);
  EXPECT_EQ(pane.blocks.back(), speech_error_block());
  EXPECT_EQ(test::independent_read_docx(files.hangul_docx()), std::vector<std::string>{"카나"}) << "the documents stand";
}

// Nothing listens where the service was: the error block, and under it the
// line that points to the voice on the device.
TEST_F(SpeechStageTest, WithoutAConnectionTheErrorBlockFollowsTheBanner) {
  write_bytes(files.sound_mp3(), "earlier sound");
  stop_server();
  const SpeechOutcome google = speak("가");  // Google engine: the earlier sound stays
  EXPECT_EQ(pane.blocks, (std::vector<std::string>{generating_banner(), offline_voice_notice(), speech_error_block()}));
  EXPECT_EQ(read_bytes(files.sound_mp3()), "earlier sound");
  EXPECT_EQ(google.kind, SpeechOutcome::Kind::failed);
  EXPECT_TRUE(google.unreachable);
  EXPECT_NE(google.reason, "") << "the outcome says what failed";

  // The same failure with Naver, in a job that should play its sound. The engine has removed the
  // file, so the attempt to play adds a block of its own after the speech error, and the trigger
  // must still return to stop.
  state.var_num = Voice::naver;
  state.var_check = true;  // a job that auto mode started
  state.var_btn1 = Trigger::play;
  speak("가");
  EXPECT_EQ(pane.blocks, (std::vector<std::string>{generating_banner(), offline_voice_notice(), speech_error_block(),
                                                   no_sound_error_block()}));
  EXPECT_FALSE(fs::exists(files.sound_mp3())) << "the Naver engine removes the file when the service fails";
  EXPECT_EQ(state.var_btn1.load(), Trigger::stop);
}

TEST_F(SpeechStageTest, AnErrorAnswerShowsTheErrorBlockAndGoogleKeepsTheEarlierSound) {
  // The new server is constructed before the old one is destroyed, and the environment keeps the
  // old settings until apply_env runs again.
  server = std::make_unique<test::TtsServer>(R"({"status_text": {"둘": 503}})");
  server->apply_env();
  write_bytes(files.sound_mp3(), "earlier sound");
  const SpeechOutcome outcome = speak("하나。둘。" + std::string(100, ' ') + "셋");  // three parts; the second fails
  EXPECT_EQ(pane.blocks, (std::vector<std::string>{generating_banner(), speech_error_block()}));
  EXPECT_EQ(read_bytes(files.sound_mp3()), "earlier sound");
  EXPECT_EQ(outcome.kind, SpeechOutcome::Kind::failed);
  EXPECT_FALSE(outcome.unreachable) << "the service answered: no word of the device's voice";
  EXPECT_NE(outcome.reason.find("503"), std::string::npos) << outcome.reason;
}

// The voice on the device speaks with no server at all, under the same
// banner and notice; when it fails, the same error block, without the line
// about the connection, and the earlier sound stays.
TEST_F(SpeechStageTest, TheDeviceVoiceNeedsNoServer) {
  stop_server();
  state.var_num = Voice::device;
  EXPECT_EQ(speak("카나。").kind, SpeechOutcome::Kind::written);
  EXPECT_EQ(pane.blocks, (std::vector<std::string>{generating_banner(), speech_notice()}));
  // The sound is parsed frame by frame rather than compared with fixed bytes; the minimum length
  // rules out a well-formed file with next to nothing in it.
  const test::MpegStream mp3 = test::read_mpeg_frames(read_bytes(files.sound_mp3()));
  EXPECT_EQ(mp3.error, "") << mp3;
  EXPECT_GT(mp3.seconds(), 0.5) << mp3;

  write_bytes(files.sound_mp3(), "earlier sound");
  {
    const test::ScopedEnv no_data("TAVELIO_ESPEAK_DATA", (dir / "no-voice-data").string());
    const SpeechOutcome outcome = speak("타베루。");  // not in the speech part cache: it must be spoken
    EXPECT_EQ(outcome.kind, SpeechOutcome::Kind::failed);
    EXPECT_FALSE(outcome.unreachable);
  }
  EXPECT_EQ(pane.blocks, (std::vector<std::string>{generating_banner(), speech_error_block()}));
  // EXPECT_TRUE with == keeps a failure from printing a whole mp3 into the log, which EXPECT_EQ
  // would do.
  EXPECT_TRUE(read_bytes(files.sound_mp3()) == "earlier sound");
  EXPECT_EQ(others_in_save(), std::vector<std::string>{});

  speak("。");  // nothing to read: no banner
  EXPECT_EQ(pane.blocks, std::vector<std::string>{speech_error_block()});
}

// An empty text is refused before the banner. Ideographic spaces get past that check but yield no
// part to ask for, so with Naver the banner appears and the earlier sound is replaced by an empty
// file, while the outcome is still a failure.
TEST_F(SpeechStageTest, NothingToSpeak) {
  struct Case {
    const char* what;
    std::optional<Voice> voice;
    std::string text;
    std::vector<std::string> blocks;
    bool sound_left_empty;
  } const cases[] = {
      {"empty text, Naver: no banner", Voice::naver, "", {speech_error_block()}, false},
      {"empty text, Google: no banner", std::nullopt, "", {speech_error_block()}, false},
      {"ideographic spaces, Naver", Voice::naver, "\u3000\u3000", {generating_banner(), speech_error_block()}, true},
  };
  for (const auto& c : cases) {
    write_bytes(files.sound_mp3(), "earlier sound");
    state.var_num = c.voice;
    EXPECT_EQ(speak(c.text).kind, SpeechOutcome::Kind::failed) << c.what;
    EXPECT_EQ(pane.blocks, c.blocks) << c.what;
    EXPECT_EQ(read_bytes(files.sound_mp3()), c.sound_left_empty ? "" : "earlier sound") << c.what;
  }
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(SpeechStageTest, AHangulTextOverOneMiBShowsTheErrorBlockAndSendsNothing) {
  std::string over;
  // A Hangul syllable is 3 bytes in UTF-8: 349525 of them make 1048575 bytes, and two spaces bring
  // that to 1048577, one byte over 1 MiB. Syllables alone can't land on that number.
  for (int i = 0; i < 349525; ++i) over += "가";
  over += "  ";
  ASSERT_EQ(over.size(), (1u << 20) + 1);
  for (const std::optional<Voice> voice : {std::optional<Voice>{}, std::optional(Voice::naver)}) {
    SCOPED_TRACE(voice ? "Naver" : "no voice chosen");
    write_bytes(files.sound_mp3(), "earlier sound");
    state.var_num = voice;
    const SpeechOutcome outcome = speak(over);
    EXPECT_EQ(pane.blocks, std::vector<std::string>{speech_error_block()});
    EXPECT_EQ(read_bytes(files.sound_mp3()), "earlier sound");
    EXPECT_EQ(outcome.kind, SpeechOutcome::Kind::failed);
    EXPECT_NE(outcome.reason.find("too long"), std::string::npos) << outcome.reason;
  }
  EXPECT_TRUE(server->requests().empty());
}

// Playing takes both auto mode and a play trigger at the end of the stage; either one missing
// means silence. The trigger is reset in each case, also when nothing is played, so a leftover
// play can't start the sound of a later job.
TEST_F(SpeechStageTest, AutoPlayOnlyForAutoModeJobsAndTheFlagAlwaysEndsAtStop) {
  struct Case {
    bool auto_mode;
    Trigger trigger;
    bool plays;
  } const cases[] = {
      {true, Trigger::play, true},    // started by auto mode
      {true, Trigger::stop, false},   // convert button while auto mode is on
      {false, Trigger::play, false},  // auto mode switched off during the job
  };
  // The launcher's calls add up over the loop: the first case brings the total to 1, and the other
  // two must leave it there.
  int expected_calls = 0;
  for (const auto& c : cases) {
    state.var_check = c.auto_mode;
    state.var_btn1 = c.trigger;
    speak("가");
    expected_calls += c.plays;
    EXPECT_EQ(launcher.wait_for_calls(static_cast<std::size_t>(expected_calls)).size(), static_cast<std::size_t>(expected_calls));
    EXPECT_EQ(state.var_btn1.load(), Trigger::stop);
  }
  EXPECT_EQ(launcher.calls().at(0), std::vector<std::string>{files.sound_mp3().string()});
}

// While alive, every write to a file past its first `bytes` fails (EFBIG
// rather than ENOSPC, but the same to a writer), as on a full disk.
class FileSizeLimit {
 public:
  // The order matters: with the default action, SIGXFSZ would kill the test process at the first
  // write past the limit, so it is ignored before the limit applies. Only the soft limit is
  // lowered; the hard one is kept, because an unprivileged process couldn't raise it again. The
  // limit covers the whole process, so the object should live only around the call under test.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not the end of the process
    const rlimit limit{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undone in reverse, so that no moment has the low limit together with the deadly default
  // action.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

// Unlike a failure of the service, a failed write must leave the earlier sound in place with Naver
// too. Room for 0 bytes fails at the first byte; room for 8 lets a write begin and breaks it off
// partway, leaving a partial file to clean up.
TEST_F(SpeechStageTest, AFailedWriteKeepsTheEarlierSound) {
  for (const std::optional<Voice> voice : {std::optional(Voice::naver), std::optional<Voice>{}}) {
    for (const rlim_t room : {0, 8}) {
      SCOPED_TRACE(std::string(voice ? "Naver" : "no voice chosen") + ", room for " + std::to_string(room) + " bytes");
      write_bytes(files.sound_mp3(), "earlier sound");
      state.var_num = voice;
      {
        // Set after the earlier sound is written, since its 13 bytes would not fit either, and
        // lifted before the checks.
        const FileSizeLimit full(room);
        EXPECT_EQ(speak("하나。둘。" + std::string(100, ' ') + "셋").kind, SpeechOutcome::Kind::failed);
      }
      EXPECT_EQ(pane.blocks, (std::vector<std::string>{generating_banner(), speech_error_block()}));
      EXPECT_EQ(read_bytes(files.sound_mp3()), "earlier sound");
      EXPECT_EQ(others_in_save(), std::vector<std::string>{}) << "the part file is gone";
    }
  }
}

TEST_F(SpeechStageTest, PartFilesOfAKilledJobGoWhenTheNextStageStarts) {
  const fs::path save = files.save_dir();
  // These go: a leading dot, the sound's own name, then part or tmp followed by digits.
  for (const char* name : {".sound.mp3.part123", ".sound.mp3.part9", ".sound.mp3.tmp77"}) write_bytes(save / name, "half");
  // Near misses that must survive: letters after part, no digits at all, no leading dot, and the
  // part file of another sound.
  for (const char* name : {".sound.mp3.partial", ".sound.mp3.part", "sound.mp3.part1", ".1.mp3.part5"}) write_bytes(save / name, "keep");
  write_bytes(dir / "elsewhere", "a file of the user's");
  fs::create_symlink(dir / "elsewhere", save / ".sound.mp3.part55");
  speak("가");
  EXPECT_EQ(pane.blocks.back(), speech_notice());
  EXPECT_EQ(others_in_save(), (std::vector<std::string>{".1.mp3.part5", ".sound.mp3.part", ".sound.mp3.partial", "sound.mp3.part1"}));
  EXPECT_EQ(read_bytes(dir / "elsewhere"), "a file of the user's") << "a link goes, not what it names";
}

// A stop is told apart from a failure only by the outcome's kind. With Naver it also differs on
// disk: the earlier sound stays, although a failing service would have removed it.
TEST_F(SpeechStageTest, ClosingTheWindowDuringTheStageKeepsTheEarlierSound) {
  for (const std::optional<Voice> voice : {std::optional(Voice::naver), std::optional<Voice>{}}) {
    SCOPED_TRACE(voice ? "Naver" : "no voice chosen");
    server = std::make_unique<test::TtsServer>(R"({"silent": [2]})");  // the second part never comes
    server->apply_env();
    write_bytes(files.sound_mp3(), "earlier sound");
    state.var_num = voice;
    std::stop_source closing;
    // Stopping only after the second request has come in makes sure the stage is waiting on the
    // silent answer. If that request never comes, the wait gives up after 20 seconds and stops the
    // job anyway, so the test can't hang here.
    std::thread window([&] {
      test::wait_until([&] { return server->requests().size() >= 2; }, std::chrono::seconds(20));
      closing.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    const SpeechOutcome outcome = speak("하나。둘。" + std::string(100, ' ') + "셋", nullptr, closing.get_token());
    const auto took = std::chrono::steady_clock::now() - started;
    // Joined before any check: the thread uses locals by reference, and destroying a std::thread
    // that is still joinable ends the process.
    window.join();
    EXPECT_EQ(outcome.kind, SpeechOutcome::Kind::stopped) << outcome.reason;
    EXPECT_EQ(pane.blocks.back(), speech_error_block()) << "the pane tells it as a failure, as before";
    EXPECT_EQ(read_bytes(files.sound_mp3()), "earlier sound");
    EXPECT_EQ(others_in_save(), std::vector<std::string>{});
    // The silent answer would hold the stage for half a minute and more.
    EXPECT_LT(took, std::chrono::seconds(20));
  }
}

// At each part, what the save directory holds besides the sound.
struct PartFileSizes : SpeechProgress {
  explicit PartFileSizes(fs::path save) : save(std::move(save)) {}
  // Runs inside the stage, between parts, so it sees the part file as it stands at that moment.
  // Bytes still in a writer's buffer don't count towards e.file_size().
  void part(std::size_t, std::size_t) override {
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::directory_iterator(save))
      if (e.path().filename().string().starts_with(".sound.mp3.part")) bytes += e.file_size();
    sizes.push_back(bytes);
  }
  void end() override {}
  fs::path save;
  std::vector<std::uintmax_t> sizes;
};

TEST_F(SpeechStageTest, GoogleWritesEachPartToDiskAsItArrives) {
  // With plain answers the body depends on the text alone, so the expected sizes can be worked out
  // without knowing request numbers.
  server = std::make_unique<test::TtsServer>(R"({"plain": true})");
  server->apply_env();
  PartFileSizes progress(files.save_dir());
  speak("하나。둘。" + std::string(100, ' ') + "셋", &progress);
  ASSERT_EQ(pane.blocks.back(), speech_notice());
  const auto size_of = [](const char* text) { return test::TtsServer::plain_body(text).size(); };
  // Each part is announced before its own bytes are written, so the readings are nothing, the
  // first part, then the first two. An engine that gathered the sound in memory would give 0 three
  // times.
  EXPECT_EQ(progress.sizes, (std::vector<std::uintmax_t>{0, size_of("하나"), size_of("하나") + size_of("둘")}));
  EXPECT_EQ(read_bytes(files.sound_mp3()), test::TtsServer::plain_body("하나") + test::TtsServer::plain_body("둘") +
                                               test::TtsServer::plain_body("셋"));
}

TEST(SpeechStageCache, TheStageUsesTheApplicationDirectorysCacheUnlessItIsOff) {
  test::TtsServer server;
  server.apply_env();
  test::TempDir dir;
  const WorkFiles files{dir.path()};
  fs::create_directory(files.save_dir());
  SharedState state;
  test::RecordingPane pane;
  DiagnosticLines out{stdout};
  const JobContext job{files, state, pane, out, out, {}};

  // The rows depend on their order. The first fetches the text and stores it, the second is served
  // from the cache, and both off rows ask the server although the entry is there. The last row
  // finds that entry again, so the off rows did not remove it.
  const std::pair<const char*, std::size_t> cases[] = {{"on", 1}, {"on", 0}, {"off", 1}, {"off", 1}, {"", 0}};
  for (const auto& [value, requests] : cases) {
    const test::ScopedEnv setting("TAVELIO_SPEECH_CACHE", value);
    // The server's list keeps growing over the loop, so only the difference belongs to this row.
    const std::size_t before = server.requests().size();
    make_sound(job, "가 나");
    EXPECT_EQ(server.requests().size() - before, requests) << value;
    EXPECT_EQ(pane.blocks.back(), speech_notice()) << value;
  }
  // One entry after five jobs, in the cache under the application directory: the same request is
  // kept once, however often it is spoken.
  EXPECT_EQ(SpeechPartCache(files.app_dir / "cache" / "speech").usage().entries, 1u);
}

}  // namespace
}  // namespace tavelio
