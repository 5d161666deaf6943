#include "convert/conversion_job.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <future>
#include <optional>
#include <stdexcept>

#include "convert/job_setup.h"
#include "convert/messages.h"
#include "platform/docx_document.h"
#include "tests/support/captured_stream.h"
#include "tests/support/docx_fixtures.h"
#include "tests/support/golden_case.h"
#include "tests/support/recording_pane.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::write_bytes;

using test::RecordingPane;

using test::CapturedStream;

// Stands in for the speech stage: `on` is told the Hangul text once the
// documents are written.
class Told : public JobObserver {
 public:
  explicit Told(std::function<void(const std::string&)> on) : on_(std::move(on)) {}
  void documents_written(const JobContext&, const std::string& hangul) override { on_(hangul); }

 private:
  std::function<void(const std::string&)> on_;
};

std::shared_ptr<JobObserver> told(std::function<void(const std::string&)> on) { return std::make_shared<Told>(std::move(on)); }

class ConversionJobTest : public ::testing::Test {
 protected:
  ConversionJobTest() { fs::create_directory(files.save_dir()); }

  JobEnd run(const std::string& input) {
    state.iniFile.set(input);
    const JobContext job{files, state, pane, out, err, hooks};
    return thred_replace2hangul(job);
  }
  fs::path input(std::string_view name, std::string_view bytes) {
    write_bytes(dir / name, bytes);
    return dir / name;
  }
  void plant_old_outputs() {
    write_bytes(files.hiragana_docx(), "OLD");
    write_bytes(files.hangul_docx(), "OLD");
  }
  void expect_old_outputs() {
    EXPECT_EQ(read_bytes(files.hiragana_docx()), "OLD");
    EXPECT_EQ(read_bytes(files.hangul_docx()), "OLD");
  }

  test::TempDir dir;
  WorkFiles files{dir.path()};
  SharedState state;
  RecordingPane pane;
  CapturedStream out_capture, err_capture;
  DiagnosticLines out{out_capture.stream()};
  DiagnosticLines err{err_capture.stream()};
  JobHooks hooks;
};

// Every golden case of tests/golden: the job's blocks, diagnostic lines,
// documents, working files and speech text are the case's files; the steps
// of a sequence run in order on the same working files. Each conversion's
// documents are copied aside and all are read back together at the end
// (one start of python-docx).
TEST_F(ConversionJobTest, EveryGoldenCaseGivesItsFiles) {
  const std::vector<test::GoldenCase> cases = test::golden_cases();
  ASSERT_FALSE(cases.empty());
  std::vector<std::unique_ptr<test::TempDir>> case_dirs;
  const test::TempDir copies;
  std::vector<fs::path> documents;
  std::vector<std::string> expected_texts, document_names;
  for (const test::GoldenCase& c : cases) {
    const test::TempDir& case_dir = *case_dirs.emplace_back(std::make_unique<test::TempDir>());
    const WorkFiles case_files{case_dir.path()};
    fs::create_directory(case_files.save_dir());
    write_bytes(case_files.hiragana_docx(), "OLD");
    write_bytes(case_files.hangul_docx(), "OLD");
    SharedState case_state;
    const test::GoldenCase* converted = nullptr;  // the last step that wrote the documents
    for (const test::GoldenCase& step : c.steps.empty() ? std::vector<test::GoldenCase>{c} : c.steps) {
      SCOPED_TRACE("golden case " + step.name);
      case_state.checkON_2 = step.only_changes;
      if (step.before_text) write_bytes(case_files.before_text_txt(), *step.before_text);
      case_state.iniFile.set(step.write_input(case_dir.path()).string());
      case_state.var_btn1 = Trigger::play;
      RecordingPane case_pane;
      CapturedStream printed, failures;
      DiagnosticLines case_out{printed.stream()}, case_err{failures.stream()};
      JobContext job = make_job({case_files, case_state, case_pane, case_out, case_err});
      std::optional<std::string> spoken;
      job.hooks.observers.push_back(told([&](const std::string& hangul) { spoken = hangul; }));

      EXPECT_EQ(thred_replace2hangul(job), step.converts() ? JobEnd::normal : JobEnd::early);
      std::string blocks;
      for (const std::string& block : case_pane.blocks) blocks += block;
      EXPECT_EQ(blocks, step.blocks);
      EXPECT_EQ(printed.text(), step.diagnostics);
      EXPECT_EQ(failures.text(), "");
      if (step.replace) {
        EXPECT_EQ(read_bytes(case_files.replace_txt()), *step.replace);
      }
      if (step.diff_text) {
        EXPECT_EQ(read_bytes(case_files.diff_text_txt()), *step.diff_text);
      }
      if (!c.steps.empty()) {
        EXPECT_EQ(read_bytes(case_files.before_text_txt()), step.input) << "the previous text of the next step";
      }
      if (step.converts()) {
        EXPECT_EQ(spoken, step.hangul) << "the speech stage gets the Hangul text";
        converted = &step;
      } else {
        EXPECT_EQ(spoken, std::nullopt);
        EXPECT_EQ(case_state.var_btn1.load(), Trigger::play) << "early ends leave the trigger flag";
      }
      if (converted == nullptr) {
        EXPECT_EQ(read_bytes(case_files.hiragana_docx()), "OLD");
        EXPECT_EQ(read_bytes(case_files.hangul_docx()), "OLD");
        continue;
      }
      // The documents of the last step that converted: this one's, or left as they were.
      for (const auto& [document, text] : {std::pair{case_files.hiragana_docx(), *converted->hiragana},
                                           std::pair{case_files.hangul_docx(), *converted->hangul}}) {
        documents.push_back(copies / std::to_string(documents.size()));
        fs::copy_file(document, documents.back());
        expected_texts.push_back(text);
        document_names.push_back(step.name + " " + document.filename().string());
      }
    }
  }
  const auto texts = test::independent_read_docx(documents);
  for (std::size_t i = 0; i < documents.size(); ++i)
    EXPECT_EQ(texts.at(i), std::vector<std::string>{expected_texts[i]}) << "golden case " << document_names[i];
}

TEST_F(ConversionJobTest, EarlyEndsShowTheirBlockAndLeaveOutputsAlone) {
  const std::string valid_docx = test::docx_with_body("<w:p><w:r><w:t>あ</w:t></w:r></w:p>");
  struct Case {
    const char* what;
    std::string name;  // empty: no file at all
    std::string bytes;
    std::string block;  // empty: no block, a diagnostic on standard error
  } const cases[] = {
      {"no file chosen", "", "", no_file_error()},
      {"upper-case .DOCX goes down the text path", "upper.DOCX", valid_docx, not_utf8_error()},
      {"binary file", "image.png", std::string("\x89PNG\r\n\x1a\n\xff\xfe", 10), not_utf8_error()},
      {"broken .docx", "broken.docx", "not a zip", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pane.blocks.clear();
    plant_old_outputs();
    const std::string path = c.name.empty() ? (dir / "missing.txt").string() : input(c.name, c.bytes).string();
    EXPECT_EQ(run(path), JobEnd::early);
    if (c.block.empty()) {
      EXPECT_TRUE(pane.blocks.empty());
      EXPECT_NE(err_capture.text().find("broken.docx"), std::string::npos) << err_capture.text();
    } else {
      EXPECT_EQ(pane.blocks, std::vector<std::string>{c.block});
    }
    expect_old_outputs();
  }
  EXPECT_EQ(run(""), JobEnd::early);
  EXPECT_EQ(pane.blocks.back(), no_file_error());
  EXPECT_EQ(state.var_btn1.load(), Trigger::play) << "early ends leave the trigger flag";
}

// Inputs the job must refuse before it writes anything: what is no regular
// file (a FIFO would block for ever, /dev/zero never ends) counts as no
// file; a text over the size limit gets its own block.
TEST_F(ConversionJobTest, InputsThatAreNoFileOrTooLargeAreRefusedBeforeAnyWrite) {
  const std::string over(kMaxInputTextBytes + 1, 'a');
  struct Case {
    const char* what;
    std::function<fs::path()> make;
    std::string block;
  } const cases[] = {
      {"a FIFO", [&] { ::mkfifo((dir / "f.txt").c_str(), 0644); return dir / "f.txt"; }, no_file_error()},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", dir / "x.txt"); return dir / "x.txt"; }, no_file_error()},
      {"a directory", [&] { fs::create_directory(dir / "d.txt"); return dir / "d.txt"; }, no_file_error()},
      {"a text one byte over the limit", [&] { return input("big.txt", over); }, too_large_error()},
      {"a document whose text is over the limit",
       [&] { return input("big.docx", test::docx_with_body("<w:p><w:r><w:t>" + over + "</w:t></w:r></w:p>")); },
       too_large_error()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pane.blocks.clear();
    plant_old_outputs();
    write_bytes(files.replace_txt(), "OLD");
    EXPECT_EQ(run(c.make().string()), JobEnd::early);
    EXPECT_EQ(pane.blocks, std::vector<std::string>{c.block});
    EXPECT_EQ(read_bytes(files.replace_txt()), "OLD");
    expect_old_outputs();
  }
}

TEST_F(ConversionJobTest, ChoosingTheJobsOwnHiraganaDocxReplacesIt) {
  write_bytes(dir / "in.txt", "かな");
  ASSERT_EQ(run((dir / "in.txt").string()), JobEnd::normal);
  DocxDocument edited = DocxDocument::open(files.hiragana_docx());
  edited.set_paragraph_text(0, "にほん　ご");
  edited.save(files.hiragana_docx());
  ASSERT_EQ(run(files.hiragana_docx().string()), JobEnd::normal);
  EXPECT_EQ(test::independent_read_docx(files.hangul_docx()), std::vector<std::string>{"니혼\u3000고"});
}

// An output document that cannot be replaced ends the job with a block
// that names it, after the blocks before it, and a diagnostic.
TEST_F(ConversionJobTest, AnOutputThatCannotBeReplacedEndsTheJobWithABlockThatNamesIt) {
  bool spoke = false;
  hooks.observers.push_back(told([&](const std::string&) { spoke = true; }));
  const fs::path in = input("in.txt", "かな");

  fs::create_directory(files.hiragana_docx());  // stands in for a file another program holds
  EXPECT_EQ(run(in.string()), JobEnd::early);
  EXPECT_EQ(pane.blocks, (std::vector<std::string>{result_block(ResultKind::hiragana, "かな"),
                                                   document_not_saved_error("save/hiragana.docx")}));
  fs::remove(files.hiragana_docx());

  pane.blocks.clear();
  fs::create_directory(files.hangul_docx());
  EXPECT_EQ(run(in.string()), JobEnd::early);
  EXPECT_EQ(pane.blocks, (std::vector<std::string>{result_block(ResultKind::hiragana, "かな"),
                                                   result_block(ResultKind::hangul, "카나"),
                                                   document_not_saved_error("save/hangul.docx")}));
  EXPECT_FALSE(spoke);
  EXPECT_NE(err_capture.text().find("hangul.docx"), std::string::npos) << err_capture.text();
  EXPECT_EQ(document_not_saved_error("save/hangul.docx"),
            "\n\u3000※エラー\n\u3000---------------------------------------\n"
            "\u3000save/hangul.docxを保存できませんでした。\n\u3000ほかのアプリで開いている場合は閉じてから、\n"
            "\u3000変換を実行してください。\n\u3000---------------------------------------\n\n");
}

// A speech stage that made no sound ends the job apart from a normal end.
TEST_F(ConversionJobTest, ASpeechStageThatFailsEndsTheJobAsSuch) {
  hooks.observers.push_back(told([](const std::string&) { throw std::runtime_error("no sound"); }));
  EXPECT_EQ(run(input("in.txt", "かな").string()), JobEnd::speech_failed);
  EXPECT_EQ(test::independent_read_docx(files.hangul_docx()), std::vector<std::string>{"카나"});
}

// A link or a FIFO in place of the lock file: the job does not start, and
// the pane says why.
TEST_F(ConversionJobTest, ALockFileThatCannotBeUsedIsToldInThePane) {
  fs::create_symlink(dir / "elsewhere", dir / "tavelio.lock");
  EXPECT_EQ(run(input("in.txt", "かな").string()), JobEnd::early);
  EXPECT_EQ(pane.blocks, std::vector<std::string>{lock_error()});
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  EXPECT_FALSE(fs::exists(files.replace_txt()));
}

// The job's working files beside the program are replaced, never written
// or read through a link in their place, and a FIFO there never blocks the
// job (which would hold the lock for ever).
TEST_F(ConversionJobTest, WorkingFilesInPlaceOfLinksOrFifosAreReplacedNotFollowed) {
  const JobContext job = make_job({files, state, pane, out, err});
  const fs::path in = input("in.txt", "かな");
  state.iniFile.set(in.string());
  const fs::path outside = dir / "outside.txt";
  const std::function<fs::path(const WorkFiles&)> work_files[] = {
      &WorkFiles::replace_txt, &WorkFiles::replace2_txt, &WorkFiles::before_text_txt, &WorkFiles::diff_text_txt};
  for (const auto& name_of : work_files) {
    const fs::path work = name_of(files);
    for (const bool fifo : {false, true}) {
      SCOPED_TRACE(work.filename().string() + (fifo ? " as a FIFO" : " as a link"));
      for (const auto& other : work_files) fs::remove(other(files));
      write_bytes(outside, "14 bytes here.");
      // Change-only mode on, with an earlier text, so that every working file is read or written.
      state.checkON_2 = true;
      write_bytes(files.before_text_txt(), "か");
      if (work == files.before_text_txt()) fs::remove(work);
      if (fifo)
        ASSERT_EQ(::mkfifo(work.c_str(), 0644), 0);
      else
        fs::create_symlink(outside, work);

      auto ended = std::async(std::launch::async, [&] { return thred_replace2hangul(job); });
      if (ended.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Let the blocked job go (a writer waits for a reader), then fail.
        const int unblock = ::open(work.c_str(), O_RDONLY | O_NONBLOCK);
        ended.wait();
        ::close(unblock);
        FAIL() << "the job blocked on a FIFO";
      }
      EXPECT_EQ(ended.get(), JobEnd::normal);
      EXPECT_EQ(read_bytes(outside), "14 bytes here.");
      EXPECT_EQ(fs::symlink_status(files.replace_txt()).type(), fs::file_type::regular);
      EXPECT_EQ(fs::symlink_status(files.replace2_txt()).type(), fs::file_type::regular);
      EXPECT_EQ(fs::symlink_status(files.before_text_txt()).type(), fs::file_type::regular);
      EXPECT_EQ(read_bytes(files.before_text_txt()), "かな");
    }
  }
}

TEST_F(ConversionJobTest, ChangeOnlyHookRunsOnlyInChangeOnlyModeAndMayEndTheJob) {
  int calls = 0;
  hooks.change_only = [&](const JobContext& job) {
    ++calls;
    job.sink.insert_top("stopped");
    return false;
  };
  const fs::path in = input("in.txt", "かな");
  EXPECT_EQ(run(in.string()), JobEnd::normal);
  state.checkON_2 = true;
  pane.blocks.clear();
  EXPECT_EQ(run(in.string()), JobEnd::early);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(pane.blocks, std::vector<std::string>{"stopped"});
}

// Change-only mode's sequence is the golden case change-only (above). Its
// box unticked after it: the whole text again, the previous text kept as
// it was for when the box is ticked again.
TEST_F(ConversionJobTest, ChangeOnlyModeOffConvertsTheWholeTextAndKeepsThePreviousText) {
  const test::GoldenCase last = test::golden_steps("change-only").back();
  const JobContext job = make_job({files, state, pane, out, err});
  write_bytes(files.before_text_txt(), last.input);
  state.iniFile.set(last.write_input(dir.path()).string());
  state.checkON_2 = false;
  ASSERT_EQ(thred_replace2hangul(job), JobEnd::normal);
  EXPECT_EQ(pane.blocks.at(0), result_block(ResultKind::hiragana, "かな\u3000たべる"));
  EXPECT_EQ(read_bytes(files.before_text_txt()), last.input);
}

}  // namespace
}  // namespace tavelio
