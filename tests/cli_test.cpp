#include <gtest/gtest.h>

#include "convert/messages.h"
#include "tests/support/dist_copy.h"
#include "tests/support/docx_fixtures.h"
#include "tests/support/process.h"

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

TEST(CommandLine, ConvertPrintsTheBlocksAndWritesBothDocuments) {
  DistCopy app;
  const auto txt = app.dir() / "in put.txt";
  test::write_bytes(txt, "わたしは\nがっこうへ");
  const auto r = run_process({app.program(), "convert", txt.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string hiragana = "わたしは\u3000\u3000がっこうへ\u3000";
  const std::string hangul = "와타시와\u3000\u3000갓코우에\u3000";
  EXPECT_EQ(r.out, result_block(ResultKind::hiragana, hiragana) + result_block(ResultKind::hangul, hangul));
  EXPECT_EQ(r.err, hiragana + "\n" + hangul + "\n");
  EXPECT_EQ(test::independent_read_docx(app.dir() / "save" / "hiragana.docx"), std::vector<std::string>{hiragana});
  EXPECT_EQ(test::independent_read_docx(app.dir() / "save" / "hangul.docx"), std::vector<std::string>{hangul});
  EXPECT_TRUE(std::filesystem::exists(app.dir() / "replace.txt"));
  EXPECT_TRUE(std::filesystem::exists(app.dir() / "replace2.txt"));
}

TEST(CommandLine, ConvertReadsWordDocuments) {
  DistCopy app;
  test::independent_write_docx(app.dir() / "in.docx", {"東京へ", "行く"});
  ProcessOptions elsewhere;
  elsewhere.working_dir = "/";  // paths come from the program's own directory
  const auto r = run_process({app.program(), "convert", (app.dir() / "in.docx").string()}, elsewhere);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(test::independent_read_docx(app.dir() / "save" / "hangul.docx"),
            std::vector<std::string>{"토우쿄우에\u3000\u3000이쿠"});
}

TEST(CommandLine, ExitStatusesAndHelp) {
  DistCopy app;
  const auto missing = run_process({app.program(), "convert", (app.dir() / "nothing.txt").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, no_file_error());
  EXPECT_EQ(run_process({app.program(), "convert"}).exit_code, 2);
  EXPECT_EQ(run_process({app.program(), "frobnicate"}).exit_code, 2);
  EXPECT_EQ(run_process({app.program(), "hangul", "extra"}).exit_code, 2);
  const auto version = run_process({app.program(), "--version"});
  EXPECT_EQ(version.out, "Tavelio v2.1\n");
  for (const char* cmd : {"hangul", "reading", "convert"}) {
    const auto help = run_process({app.program(), cmd, "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find(std::string("usage: tavelio ") + cmd), std::string::npos) << cmd;
  }
  EXPECT_NE(run_process({app.program(), "--help"}).out.find("convert"), std::string::npos);
}

}  // namespace
}  // namespace tavelio
