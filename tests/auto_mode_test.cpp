// Auto mode in the real window, with real files and the real notifier: which
// saves start a conversion, and which jobs play their sound at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

#include "app/tavelio_app.h"
#include "app/widget_names.h"
#include "convert/messages.h"
#include "platform/directory_lock.h"
#include "platform/path_text.h"
#include "platform/pending_launches.h"
#include "tests/support/docx_fixtures.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tts_server.h"
#include "tests/support/wait_until.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
namespace w = widgets;
using test::write_bytes;

// Whole seconds that the test sets. A second moves on only when the test
// says so, and then only once every look that waited for the earlier
// seconds is done, or was to come: a look still under way would see the
// test's next save.
class TestClock : public SecondClock {
 public:
  explicit TestClock(std::int64_t now) : now_(now) {}
  std::int64_t now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void after_to_come(std::int64_t second) const override {
    std::lock_guard lock(mutex_);
    to_come_.insert(second);
  }
  bool after(std::int64_t second, std::stop_token stop, const std::function<void()>& then) const override {
    std::unique_lock lock(mutex_);
    to_come_.erase(to_come_.begin(), to_come_.upper_bound(second));
    const auto waiting = waiting_.insert(second);
    const bool over = changed_.wait(lock, stop, [&] { return now_ > second; });
    if (over) {
      lock.unlock();
      then();
      lock.lock();
    }
    waiting_.erase(waiting);
    changed_.notify_all();
    return over;
  }
  // Moves on a second; returns once that work is done (a minute at most).
  void next_second() {
    std::unique_lock lock(mutex_);
    ++now_;
    changed_.notify_all();
    const bool done = changed_.wait_for(lock, std::chrono::minutes(1), [&] {
      return (waiting_.empty() || *waiting_.begin() >= now_) && (to_come_.empty() || *to_come_.begin() >= now_);
    });
    if (!done) ADD_FAILURE() << "the work for a second before " << now_ << " did not end within a minute";
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable_any changed_;
  mutable std::multiset<std::int64_t> waiting_;
  mutable std::multiset<std::int64_t> to_come_;  // after() calls announced, not begun
  std::int64_t now_;
};

class AutoModeTest : public ::testing::Test {
 protected:
  AutoModeTest() {
    fs::copy_file(fs::path(TAVELIO_DIST_DIR) / "icon.ico", dir / "icon.ico");
    fs::create_directories(docs);
    write_bytes(input, "かな");
    test::apply_no_speech_server_env();
    app = std::make_unique<TavelioApp>(WorkFiles{dir.path()}, clock);
  }
  ~AutoModeTest() override { app.reset(); }

  // The loopback speech server, for a test whose jobs speak.
  void restart_server(const std::string& config = "{}") {
    server = std::make_unique<test::TtsServer>(config);
    server->apply_env();
  }
  std::string tcl(std::string_view script) { return app->tk().eval(script); }
  void choose(const fs::path& path) {
    app->tk().call({"proc", "::tk_getOpenFile", "args", "return {" + path.string() + "}"});
    tcl(std::string(w::button3) + " invoke");
  }
  void click(const char* widget) { tcl(std::string(widget) + " invoke"); }
  std::string pane() { return tcl(std::string(w::box) + " get 1.0 end-1c"); }
  void wait_watched(const fs::path& d) {
    const bool watched = test::wait_until([&] {
      if (FileWatcher* watcher = app->auto_mode().observer())
        for (const auto& p : watcher->watched_directories())
          if (p == d) return true;
      return false;
    });
    ASSERT_TRUE(watched) << d << " is not watched";
  }
  void auto_mode_on(const fs::path& selected) {
    choose(selected);
    click(w::check_box1);
    ASSERT_TRUE(app->state().var_check.load());
    wait_watched(selected.parent_path());
  }
  // The jobs that reached their hiragana result, as the pane shows them (a
  // job may read a file that a save has just truncated: no speech then).
  std::size_t jobs() {
    tcl("update");
    const std::string text = pane();
    std::size_t n = 0;
    for (std::size_t at = text.find("ひらがなへの変換結果"); at != std::string::npos; at = text.find("ひらがなへの変換結果", at + 1)) ++n;
    return n;
  }
  // Waits until `n` jobs have shown their hiragana result (a minute at most).
  bool reach_jobs(std::size_t n) {
    return test::wait_until([&] { return jobs() >= n; });
  }
  // Waits until the pane shows `block` (a minute at most).
  bool shown(const std::string& block) {
    return test::wait_until([&] {
      tcl("update");
      return pane().find(block) != std::string::npos;
    });
  }
  // Returns once the watcher has handled every event before this call: it
  // handles them in order, and the new directory it then watches comes last.
  void events_handled() {
    const fs::path marker = path_from_utf8(app->state().target_dir.get()) / ("handled" + std::to_string(++markers));
    fs::create_directories(marker);
    wait_watched(marker);
  }
  // Returns once no job runs or waits and the players the jobs started
  // have been launched (the fake one records its call before it ends).
  void jobs_ended() {
    app->jobs().wait_idle();
    EXPECT_TRUE(wait_for_launchers(std::chrono::minutes(1))) << "a launcher never ended";
    tcl("update");
  }
  // Waits until `n` jobs got that far, then until they have ended.
  void wait_jobs(std::size_t n) {
    EXPECT_TRUE(reach_jobs(n)) << jobs() << " jobs of " << n;
    jobs_ended();
  }
  // Returns once everything the file events so far can start has ended:
  // the watcher has handled them, the looks at their repeats are over
  // (their second has passed) and the jobs they asked for have ended. A
  // loop of jobs (each job's writes starting the next) has shown its next
  // job by then, with no time given to it.
  void all_handled() {
    jobs_ended();
    events_handled();
    clock.next_second();
    jobs_ended();
  }

  // Every part is fetched, none comes from the cache: each job that speaks
  // asks the server, and the gates count its requests.
  test::ScopedEnv no_speech_cache{"TAVELIO_SPEECH_CACHE", "off"};
  test::TempDir dir;
  const fs::path docs = dir / "docs";
  const fs::path input = docs / "in.txt";
  test::FakeLauncher launcher;
  std::unique_ptr<test::TtsServer> server;
  // The seconds auto mode pairs its notices with: a new second is the
  // test's to start, never a wait for the wall clock.
  TestClock clock{3'000'000'000};
  int markers = 0;
  std::unique_ptr<TavelioApp> app;
};

TEST_F(AutoModeTest, WhichFileEventsStartAConversion) {
  restart_server();
  fs::create_directories(docs / "old");
  fs::create_directories(docs / "empty");
  fs::create_directories(dir / "elsewhere");
  // A job may read the file while a later save has just truncated it; it
  // then has no speech and plays the sound already there.
  write_bytes(dir / "save" / "sound.mp3", "an earlier sound");
  auto_mode_on(input);
  struct Case {
    const char* name;
    std::function<void()> act;
    std::size_t conversions;
  } const cases[] = {
      {"several writes in one second",
       [&] {
         // Held, so that the job reads the file after the last write: a
         // job that read an earlier one would be followed by another.
         auto held = DirectoryLock::acquire(dir.path());
         for (const char* text : {"かな", "かなか", "かなかな"}) write_bytes(input, text);
       },
       1},
      {"two writes in two seconds",
       [&] {
         const std::size_t before = jobs();
         write_bytes(input, "かな");
         ASSERT_TRUE(reach_jobs(before + 1));  // the first write's notice came in its second
         clock.next_second();
         write_bytes(input, "かなかな");
       },
       2},
      {"another file in the tree", [&] { write_bytes(docs / "other.txt", "x"); }, 0},
      {"the same name in a subdirectory", [&] { write_bytes(docs / "old" / "in.txt", "x"); }, 1},
      {"the same name in a subdirectory made after switch-on",
       [&] {
         fs::create_directories(docs / "new");
         wait_watched(docs / "new");
         write_bytes(docs / "new" / "in.txt", "x");
       },
       1},
      {"an empty file of that name created", [&] { write_bytes(docs / "empty" / "in.txt", ""); }, 0},
      {"the selected file deleted", [&] { fs::remove(input); }, 0},
      {"the selected file moved away", [&] { fs::rename(input, dir / "elsewhere" / "in.txt"); }, 0},
      {"an editor's save: a temporary file renamed over it",
       [&] {
         write_bytes(docs / ".in.txt.tmp", "ねこ");
         fs::rename(docs / ".in.txt.tmp", input);
       },
       1},
  };
  std::size_t total = 0;
  for (const auto& c : cases) {
    clock.next_second();  // away from the pair of the last check's save
    c.act();
    events_handled();
    total += c.conversions;
    wait_jobs(total);
    // A save of the selected file in a second of its own shows that the
    // events before it were all handled, and adds exactly one conversion.
    // The second moves on first, and the looks at repeats of the last one
    // (which find the file as its last job read it) are over before the save.
    clock.next_second();
    events_handled();
    write_bytes(input, "かな");
    wait_jobs(++total);
    EXPECT_EQ(jobs(), total) << c.name;
    EXPECT_EQ(launcher.wait_for_calls(total).size(), total) << c.name << ": every job of the watcher plays";
  }
  EXPECT_EQ(app->state().var_btn1.load(), Trigger::stop);

  click(w::check_box1);  // off: the watcher's thread has ended, the cache can be read
  EXPECT_EQ(app->auto_mode().observer(), nullptr);
  bool other_recorded = false;
  for (const auto& [pair, value] : dog::file_cache) other_recorded = other_recorded || pair.second == (docs / "other.txt").string();
  EXPECT_TRUE(other_recorded) << "events that start nothing are recorded all the same";
}

TEST_F(AutoModeTest, EachJobPlaysExactlyWhenItsOwnStartAskedForIt) {
  // Every job asks for one sound; the second, fourth and sixth wait at the
  // server's gate until the test has clicked or saved, so that their jobs
  // are surely still running then. Each save comes in a second of its own.
  restart_server(R"({"gate": [2, 4, 6]})");
  auto_mode_on(input);

  click(w::button1);  // the convert button while auto mode is on: no playback
  wait_jobs(1);
  EXPECT_TRUE(launcher.calls().empty());

  // A save during a button's job: the button's job stays silent, the job
  // of the save plays after it.
  click(w::button1);
  ASSERT_TRUE(server->wait_held(2));
  clock.next_second();
  write_bytes(input, "かなかな");
  events_handled();  // the save's job is asked for while the button's waits
  server->release(2);
  wait_jobs(3);
  EXPECT_EQ(launcher.calls().size(), 1u);

  // A click during the watcher's job leaves that job's playback alone.
  clock.next_second();
  write_bytes(input, "かな");
  ASSERT_TRUE(server->wait_held(4));
  click(w::button1);
  server->release(4);
  wait_jobs(5);
  EXPECT_EQ(launcher.calls().size(), 2u);

  // Unticked while the watcher's job waits for its speech: no playback, and
  // the trigger flag is reset all the same.
  clock.next_second();
  write_bytes(input, "かなかなか");
  ASSERT_TRUE(server->wait_held(6));
  click(w::check_box1);
  server->release(6);
  wait_jobs(6);
  EXPECT_EQ(launcher.calls().size(), 2u);
  EXPECT_EQ(app->state().var_btn1.load(), Trigger::stop);
  EXPECT_EQ(server->requests().size(), 6u) << "one sound a job";
}

TEST_F(AutoModeTest, TheJobsOwnWriteOfTheSelectedFileStartsNoLoop) {
  restart_server();
  choose(input);
  click(w::button1);
  wait_jobs(1);
  const fs::path hiragana = dir / "save" / "hiragana.docx";
  auto_mode_on(hiragana);

  clock.next_second();
  test::independent_write_docx(hiragana, {"ねこ"});  // the user's save
  wait_jobs(2);
  all_handled();
  EXPECT_EQ(jobs(), 2u);
  EXPECT_EQ(test::independent_read_docx(dir / "save" / "hangul.docx"), std::vector<std::string>{"네코"});

  // A later save by the user is converted again.
  clock.next_second();
  test::independent_write_docx(hiragana, {"いぬ"});
  wait_jobs(3);
  EXPECT_EQ(jobs(), 3u);
  EXPECT_EQ(test::independent_read_docx(dir / "save" / "hangul.docx"), std::vector<std::string>{"이누"});
}

// The job rewrites the selected save/hiragana.docx in the second of the
// user's save, so the watcher drops that notice and looks again once the
// second is over. The look finds the file as the job wrote it, which is no
// save: one "changed" line, one conversion, one play.
TEST_F(AutoModeTest, ALookAfterTheJobsOwnRewriteOfTheSelectedFileFindsNoSave) {
  restart_server();
  choose(input);
  click(w::button1);  // save/hiragana.docx to select; this job plays nothing
  wait_jobs(1);
  const fs::path hiragana = dir / "save" / "hiragana.docx";
  auto_mode_on(hiragana);

  testing::internal::CaptureStdout();
  clock.next_second();
  test::independent_write_docx(hiragana, {"ねこ"});  // the user's save
  wait_jobs(2);
  // The job's write is handled within the save's second (all_handled moves
  // the second on only after that): its notice is the dropped one.
  all_handled();
  const std::string out = testing::internal::GetCapturedStdout();

  std::size_t changed = 0;
  for (std::size_t at = out.find("hiragana.docx changed\n"); at != std::string::npos;
       at = out.find("hiragana.docx changed\n", at + 1))
    ++changed;
  EXPECT_EQ(changed, 1u) << out;
  EXPECT_EQ(jobs(), 2u);
  EXPECT_EQ(launcher.wait_for_calls(1).size(), 1u);
  EXPECT_EQ(launcher.calls().size(), 1u);
}

// The issue case of a loop: the selected file is the user's hiragana.docx
// beside the program, so each job's save/hiragana.docx bears its name in
// the watched tree. A notice about a file exactly as a job wrote it starts
// nothing.
TEST_F(AutoModeTest, AJobsOwnWriteOfAFileBearingTheSelectedNameStartsNothing) {
  restart_server();
  const fs::path mine = dir / "hiragana.docx";
  test::independent_write_docx(mine, {"ねこ"});
  auto_mode_on(mine);
  test::independent_write_docx(mine, {"いぬ"});  // the user's save
  wait_jobs(1);
  all_handled();
  EXPECT_EQ(jobs(), 1u);
  EXPECT_EQ(test::independent_read_docx(dir / "save" / "hangul.docx"), std::vector<std::string>{"이누"});
}

// A save that comes after the job of an earlier one read the file, in the
// same second or not, is converted too: the last save is what the
// documents hold at the end.
TEST_F(AutoModeTest, ASaveAfterTheJobReadTheFileIsConverted) {
  // Each round's first job waits at the server's gate (requests 1, 3 and 5)
  // until the second save is made: it has read the file before that save.
  restart_server(R"({"gate": [1, 3, 5]})");
  auto_mode_on(input);
  struct Round {
    const char* first;
    const char* second;
    const char* second_hangul;
    bool same_second;  // the second save's notice a repeat of the first's second, or in a later one
  } const rounds[] = {{"ねこ", "いぬ", "이누", true}, {"とり", "さかな", "사카나", false}, {"うし", "うま", "우마", true}};
  int first_request = 1;
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.second);
    clock.next_second();
    write_bytes(input, r.first);
    ASSERT_TRUE(server->wait_held(first_request));  // that job has read the first save
    if (!r.same_second) clock.next_second();
    write_bytes(input, r.second);
    events_handled();
    clock.next_second();  // the look at a repeat of the first's second is over
    server->release(first_request);
    EXPECT_TRUE(shown(result_block(ResultKind::hangul, r.second_hangul)));
    jobs_ended();
    first_request += 2;
  }
  EXPECT_EQ(server->requests().size(), 6u) << "one job for each save";
}

// The watched folder removed or moved away: auto mode goes off, the box
// unticked, and the pane says why; ticking it again watches the folder
// made anew.
TEST_F(AutoModeTest, TheWatchedFolderGoneUnticksTheBoxAndSaysWhy) {
  restart_server();
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved away" : "removed");
    clock.next_second();  // away from the last round's save
    auto_mode_on(input);
    if (moved)
      fs::rename(docs, dir / "moved");
    else
      fs::remove_all(docs);
    ASSERT_TRUE(test::wait_until([&] {
      tcl("update");
      return tcl(std::string("set ") + w::check_dog_value) == "0";
    }));
    EXPECT_FALSE(app->state().var_check.load());
    EXPECT_EQ(app->auto_mode().observer(), nullptr);
    EXPECT_TRUE(pane().starts_with(watch_lost_error()));

    fs::remove_all(dir / "moved");
    fs::create_directories(docs);
    write_bytes(input, "かな");
    const std::size_t before = jobs();
    click(w::check_box1);
    wait_watched(docs);
    write_bytes(input, "ねこ");
    EXPECT_TRUE(reach_jobs(before + 1));
    app->jobs().wait_idle();
    click(w::check_box1);  // off for the next round
  }
}

TEST_F(AutoModeTest, AWatchThatCannotStartLeavesTheWindowUsable) {
  choose(input);
  fs::remove_all(docs);
  testing::internal::CaptureStderr();
  click(w::check_box1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("auto mode: no watch on '" + docs.string() + "': cannot watch " + docs.string()), std::string::npos) << err;
  EXPECT_EQ(app->auto_mode().observer(), nullptr);
  EXPECT_TRUE(app->state().var_check.load());
  EXPECT_EQ(tcl(std::string("set ") + w::check_dog_value), "1");
  click(w::check_box1);  // and off again
  EXPECT_FALSE(app->state().var_check.load());
}

TEST_F(AutoModeTest, ClosingTheWindowStopsTheWatcher) {
  auto_mode_on(input);
  tcl("after 100 {destroy .}");
  EXPECT_TRUE(app->run());
  EXPECT_EQ(app->auto_mode().observer(), nullptr);
}

// The handler's own rules, on events made up here, so that the times are
// the test's: pairs of (second, path), directories, other names.
TEST(Dog, StartsAJobForEachNewSecondOfTheSelectedName) {
  SharedState state;
  state.target_file.set("in.txt");
  DiagnosticLines out(stdout);
  TestClock clock(1'000'000'000);
  int requests = 0;
  std::vector<std::string> paths;
  dog handler(state, out, dog::Calls{[&](const std::string& path) { ++requests, paths.push_back(path); }, {}, {}}, clock);
  test::TempDir dir;  // a fresh path, unseen by the program-wide cache
  const std::string d = dir.path().string();
  struct Case {
    const char* name;
    FileEvent event;
    int requests;
    bool next_second;
  } const cases[] = {
      {"the selected name", {d + "/in.txt", false}, 1, false},
      {"again in the same second", {d + "/in.txt", false}, 0, false},
      {"in the next second", {d + "/in.txt", false}, 1, true},
      {"the same name in a subdirectory", {d + "/sub/in.txt", false}, 1, false},
      {"another name", {d + "/other.txt", false}, 0, false},
      {"a name differing in case only", {d + "/IN.txt", false}, 0, false},
      {"a directory of that name", {d + "/dir/in.txt", true}, 0, false},
  };
  for (const auto& c : cases) {
    if (c.next_second) clock.next_second();
    const int before = requests;
    handler.on_modified(c.event);
    EXPECT_EQ(requests - before, c.requests) << c.name;
  }
  EXPECT_EQ(paths, (std::vector<std::string>{d + "/in.txt", d + "/in.txt", d + "/sub/in.txt"}));
  for (const char* name : {"/other.txt", "/dir/in.txt"}) {
    bool recorded = false;
    for (const auto& [pair, value] : dog::file_cache) recorded = recorded || pair.second == d + name;
    EXPECT_TRUE(recorded) << name << " is recorded although it starts nothing";
  }
  state.target_file.set("");  // after a cancelled dialog: nothing passes
  clock.next_second();
  handler.on_modified({d + "/in.txt", false});
  EXPECT_EQ(requests, 3);
}

// A save dropped as a repeat of its second may have come after the job of
// the first read the file: once that second is over, the handler looks
// again, once for all the drops of a second, and only for the selected name.
TEST(Dog, ANoticeDroppedAsARepeatLooksAgainOnceItsSecondIsOver) {
  SharedState state;
  state.target_file.set("in.txt");
  state.var_check = true;
  DiagnosticLines out(stdout);
  TestClock clock(2'000'000'000);
  std::atomic<int> requests = 0, looks = 0;
  dog handler(state, out, dog::Calls{[&](const std::string&) { ++requests; }, [&] { return ++looks > 0; }, {}}, clock);
  test::TempDir dir;
  const std::string in = dir.path().string() + "/in.txt";

  for (int i = 0; i < 1000; ++i) handler.on_modified({in, false});
  handler.on_modified({dir.path().string() + "/other.txt", false});
  handler.on_modified({dir.path().string() + "/other.txt", false});
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(looks, 0) << "not while the second lasts";
  clock.next_second();  // returns once the look it lets go has ended
  EXPECT_EQ(looks, 1);

  // The next second: a request, a drop, a look of its own.
  handler.on_modified({in, false});
  handler.on_modified({in, false});
  EXPECT_EQ(requests, 2);
  clock.next_second();
  EXPECT_EQ(looks, 2);
}

}  // namespace
}  // namespace tavelio
