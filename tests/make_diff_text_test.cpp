/*
 * Runs the change-only step on real files in a temporary directory and checks what it leaves
 * behind. make_diff_text compares replace.txt with before_text.txt, leaves only the added text in
 * replace.txt and diff_text.txt, and keeps the full current text for the next run. Without a
 * previous text it passes the whole text on. Equal texts or bad encoding end the job with a block
 * in the pane, and the tests then check the files as well as the result.
 */
#include "convert/make_diff_text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "convert/messages.h"
#include "tests/support/captured_stream.h"
#include "tests/support/golden_case.h"
#include "tests/support/recording_pane.h"
#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::write_bytes;

// The members are built in the order they are declared: files needs the path of dir, and out needs
// the stream of out_capture. Moving one above the member it uses would hand it an object not yet
// built.
class MakeDiffTextTest : public ::testing::Test {
 protected:
  DiffStep step() { return make_diff_text(files, pane, out); }

  test::TempDir dir;
  WorkFiles files{dir.path()};
  test::RecordingPane pane;
  test::CapturedStream out_capture;
  DiagnosticLines out{out_capture.stream()};
};

TEST_F(MakeDiffTextTest, AddedTextsOfTheEdgeCases) {
  // Each added character is printed as "+ ", the character and a line feed, so an added line feed
  // shows as "+ \n\n". Going from "ab" to "ba" keeps the a as common and adds the b before it.
  // From "abc" to "ab c+d" three characters are printed, but only "d" reaches the files. Deletions
  // print nothing and still let the job go on with an empty text.
  struct Case {
    const char* what;
    std::string previous, current;  // before_text.txt and replace.txt as found
    std::string added;              // replace.txt and diff_text.txt afterwards
    std::string printed;            // standard output
  } const cases[] = {
      {"growth at the end", "あいう", "あいうえお", "えお", "+ え\n+ お\n"},
      {"a new line", "あいう\n", "あいう\nえお\n", "えお\n", "+ え\n+ お\n+ \n\n"},
      {"insertion in the middle", "あいうえお", "あいかうえお", "か", "+ か\n"},
      {"one character changed", "あいう", "あかう", "か", "+ か\n"},
      {"swapped: the pair is made on the a", "ab", "ba", "b", "+ b\n"},
      {"plus and space dropped, still printed", "abc", "ab c+d", "d", "+  \n+ +\n+ d\n"},
      {"deletion only", "あいうえお", "あいえお", "", ""},
      {"line endings read alike", "あ\r\nい", "あ\nい\rう", "\nう", "+ \n\n+ う\n"},
      {"U+3000 and line breaks stay", "あ", "あ\u3000\nい", "\u3000\nい", "+ \u3000\n+ \n\n+ い\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(files.before_text_txt(), c.previous);
    write_bytes(files.replace_txt(), c.current);
    // The captured output grows over all cases, so each one compares only what came after this
    // length.
    const std::size_t printed_before = out_capture.text().size();

    ASSERT_EQ(step(), DiffStep::go_on);
    EXPECT_EQ(read_bytes(files.diff_text_txt()), c.added);
    EXPECT_EQ(read_bytes(files.replace_txt()), c.added);
    EXPECT_EQ(read_bytes(files.before_text_txt()), c.current) << "byte for byte, line endings included";
    EXPECT_EQ(out_capture.text().substr(printed_before), c.printed);
  }
  EXPECT_TRUE(pane.blocks.empty());
}

TEST_F(MakeDiffTextTest, FirstRunCopiesTheTextAndConvertsItWhole) {
  // No before_text.txt exists yet, and that is what makes this a first run.
  write_bytes(files.replace_txt(), "あいう\r\n");
  ASSERT_EQ(step(), DiffStep::go_on);
  EXPECT_EQ(read_bytes(files.before_text_txt()), "あいう\r\n");
  EXPECT_EQ(read_bytes(files.replace_txt()), "あいう\r\n");
  EXPECT_FALSE(fs::exists(files.diff_text_txt()));
  EXPECT_TRUE(pane.blocks.empty());
  EXPECT_EQ(out_capture.text(), "");
}

// A first run on a text that is not UTF-8 keeps nothing to compare with:
// once the file is saved as UTF-8, the next run converts it whole.
TEST_F(MakeDiffTextTest, AFirstRunOnATextThatIsNotUtf8KeepsNoPreviousText) {
  // In UTF-8 the byte 82 can only continue a character, not start one, so the text is refused at
  // its first byte.
  write_bytes(files.replace_txt(), "\x82\xA0\x82\xA2");
  EXPECT_EQ(step(), DiffStep::end_job);
  EXPECT_EQ(pane.blocks, std::vector<std::string>{not_utf8_error()});
  EXPECT_FALSE(fs::exists(files.before_text_txt()));

  // The pane keeps its blocks between steps, so the earlier error is removed before checking that
  // this run shows none.
  pane.blocks.clear();
  write_bytes(files.replace_txt(), "あい");
  ASSERT_EQ(step(), DiffStep::go_on);
  EXPECT_TRUE(pane.blocks.empty());
  EXPECT_EQ(read_bytes(files.replace_txt()), "あい");
  EXPECT_EQ(read_bytes(files.before_text_txt()), "あい");
}

// Change-only mode's golden sequence at this stage of the job: each step's
// text in replace.txt as the job extracts it, the previous text the one the
// step before kept. What is left to convert is the whole text on the first
// step and the addition (the step's diff_text.txt) after it; a step that
// ends the job does so with its block.
TEST_F(MakeDiffTextTest, TheGoldenSequenceStepByStep) {
  // The order of the steps matters: before_text.txt is not reset here, so each step is compared
  // with what the one before left.
  for (const test::GoldenCase& golden : test::golden_steps("change-only")) {
    SCOPED_TRACE(golden.name);
    pane.blocks.clear();
    write_bytes(files.replace_txt(), golden.input);
    const std::size_t printed_before = out_capture.text().size();

    EXPECT_EQ(step(), golden.converts() ? DiffStep::go_on : DiffStep::end_job);
    EXPECT_EQ(out_capture.text().substr(printed_before), test::comparison_lines(golden));
    EXPECT_EQ(read_bytes(files.before_text_txt()), golden.input);
    if (golden.diff_text) {
      EXPECT_EQ(read_bytes(files.diff_text_txt()), *golden.diff_text);
    } else {
      EXPECT_FALSE(fs::exists(files.diff_text_txt()));
    }
    if (golden.converts()) {
      // A step without a diff text that still converts has to leave its whole input in
      // replace.txt; otherwise the addition is expected.
      EXPECT_EQ(read_bytes(files.replace_txt()), golden.diff_text.value_or(golden.input));
      EXPECT_TRUE(pane.blocks.empty());
    } else {
      EXPECT_EQ(read_bytes(files.replace_txt()), golden.replace.value());
      // The golden data holds the blocks of a step as one string, so the pane's blocks are joined
      // before the comparison.
      std::string blocks;
      for (const std::string& block : pane.blocks) blocks += block;
      EXPECT_EQ(blocks, golden.blocks);
    }
  }
}

TEST_F(MakeDiffTextTest, TwoGrowthsInARowGiveOnlyTheLatestAddition) {
  write_bytes(files.replace_txt(), "一。");
  ASSERT_EQ(step(), DiffStep::go_on);
  write_bytes(files.replace_txt(), "一。二。");
  ASSERT_EQ(step(), DiffStep::go_on);
  EXPECT_EQ(read_bytes(files.replace_txt()), "二。");
  // The previous text is now "一。二。", the full text and not the addition "二。" left in replace.txt.
  // Had the addition been kept, "一。" would count as new again here.
  write_bytes(files.replace_txt(), "一。二。三。");
  ASSERT_EQ(step(), DiffStep::go_on);
  EXPECT_EQ(read_bytes(files.replace_txt()), "三。");
  EXPECT_EQ(read_bytes(files.before_text_txt()), "一。二。三。");
}

TEST_F(MakeDiffTextTest, NoChangeAndBadEncodingEndTheJobAndWriteNothing) {
  // The second case differs in bytes but not once line endings are read alike, so it counts as no
  // change. before_text.txt then keeps its old line endings, unlike after a step that goes on.
  struct Case {
    const char* what;
    std::string previous, current;
    std::string block;
  } const cases[] = {
      {"equal texts", "あいう\n", "あいう\n", no_change_error()},
      {"saved again with other line endings", "あ\nい\n", "あ\r\nい\r\n", no_change_error()},
      {"current text in Shift_JIS", "あ", "\x82\xA0\x82\xA2", not_utf8_error()},
      {"previous text not UTF-8", "\xff", "あ", not_utf8_error()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pane.blocks.clear();
    write_bytes(files.before_text_txt(), c.previous);
    write_bytes(files.replace_txt(), c.current);
    // A leftover with known content shows that the failed step neither rewrites nor removes
    // diff_text.txt.
    write_bytes(files.diff_text_txt(), "earlier");
    EXPECT_EQ(step(), DiffStep::end_job);
    EXPECT_EQ(pane.blocks, std::vector<std::string>{c.block});
    EXPECT_EQ(read_bytes(files.before_text_txt()), c.previous);
    EXPECT_EQ(read_bytes(files.replace_txt()), c.current);
    EXPECT_EQ(read_bytes(files.diff_text_txt()), "earlier");
  }
  // Checked once after the loop, which covers all cases, since the capture is not cleared between
  // them.
  EXPECT_EQ(out_capture.text(), "");
}

}  // namespace
}  // namespace tavelio
