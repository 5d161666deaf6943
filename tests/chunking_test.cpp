/*
 * Checks how a text for speech is cut into parts: first the whole path through tokenize, then its
 * stages by themselves (pre-processors, split at punctuation, cleaning of tokens, cut at a size
 * limit). The text passes the pre-processors first, and only a result longer than 100 characters
 * is split; a shorter one stays one part. Two tests go beyond fixed examples: one chunks long
 * texts in a child process under a CPU limit, the other compares the split on random texts with a
 * second implementation kept here.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include "platform/utf8.h"
#include "quorvane/tokenizer/core.h"
#include "quorvane/tokenizer/pre_processors.h"
#include "quorvane/tokenizer/tokenizer_cases.h"
#include "quorvane/tts.h"
#include "quorvane/utils.h"
#include "tests/support/recording_pane.h"

namespace quorvane {
namespace {

using tavelio::test::repeat;

std::vector<std::string> chunk(const std::string& text) {
  return tokenize(text, default_pre_processor_funcs(), default_tokenizer_func());
}

// Relies on _len counting characters: "가" takes three bytes in UTF-8, yet 250 of them are expected
// as 100, 100 and 50.
std::vector<std::size_t> lengths(const std::vector<std::string>& parts) {
  std::vector<std::size_t> out;
  for (const auto& p : parts) out.push_back(_len(p));
  return out;
}

const std::string kSp = "\u3000";

TEST(Chunking, WorkedExamples) {
  EXPECT_EQ(chunk("  안녕하세요? 네!" + kSp), std::vector<std::string>{"안녕하세요?  네!"});
  EXPECT_EQ(chunk("Mr. Smith met Dr. Jones at 10:30. M. Dupont came first."),
            std::vector<std::string>{"Mr Smith met Dr Jones at 10:30. Monsieur Dupont came first"});
  EXPECT_EQ(chunk(kSp + "곤니치와。오겡키데스카？와타시와 겡키데스、아리가토 고자이마스。교와 덴키가 이이데스네。\n"
                        "아시타와 아메가 후루카모 시레마센。가사오 못테 잇테 구다사이。" +
                  kSp + "데와 마타、사요나라！마타 아시타 아이마쇼우。\n"),
            (std::vector<std::string>{"곤니치와", "오겡키데스카？", "와타시와 겡키데스", "아리가토 고자이마스",
                                      "교와 덴키가 이이데스네", "아시타와 아메가 후루카모 시레마센",
                                      "가사오 못테 잇테 구다사이", "데와 마타", "사요나라！", "마타 아시타 아이마쇼우"}));
  EXPECT_EQ(chunk("Note: the train leaves at 10:45, e.g. before noon. The U.S. team (our team) won! Tickets cost "
                  "3.50, no more; see the well-\nknown office."),
            (std::vector<std::string>{"Note", "the train leaves at 10:45", "e.g. before noon", "The U.S. team", "our team",
                                      "won!", "Tickets cost 3.50", "no more", "see the wellknown office."}));
  EXPECT_EQ(lengths(chunk(repeat("가", 250))), (std::vector<std::size_t>{100, 100, 50}));
  // 127 characters: the split at "。" leaves 116 and 10, and the 116, still over the limit, are cut
  // at the space into 95 and 20.
  EXPECT_EQ(lengths(chunk(repeat("가", 95) + " " + repeat("나", 20) + "。" + repeat("다", 10))), (std::vector<std::size_t>{95, 20, 10}));
  // The space right behind the hundredth character goes to neither part.
  EXPECT_EQ(lengths(chunk(repeat("가", 100) + " " + repeat("나", 5))), (std::vector<std::size_t>{100, 5}));
}

// The limit applies after pre-processing: 48 + 1 + 49 + 1 is 99 characters, but each tone mark
// gains a space, which makes 101. With two spaces after 99 characters, the first cut gives 99 and
// the second space yields an empty part before the 120 that follow become 100 and 20.
TEST(Chunking, EdgeCases) {
  struct Case {
    const char* what;
    std::string text;
    // A 0 stands for a part that is an empty string; an empty list means no part at all.
    std::vector<std::size_t> part_lengths;
  } const cases[] = {
      {"empty", "", {}},
      {"only strip-set characters", " \t\n" + kSp + "\u00A0\u2028", {}},
      {"only punctuation, short path", "!!!", {}},
      {"only Japanese punctuation", "。、", {}},
      {"only punctuation, split path", repeat("。", 101), {}},
      {"exactly 100", repeat("가", 100), {100}},
      {"101 goes through the split and is cut hard", repeat("가", 101), {100, 1}},
      {"a token of ideographic spaces survives empty", repeat("가", 60) + "。" + kSp + "。" + repeat("나", 60), {60, 0, 60}},
      {"two spaces straddling a cut", repeat("가", 99) + "  " + repeat("나", 120), {99, 0, 100, 20}},
      {"99 with two tone marks takes the split path", repeat("가", 48) + "!" + repeat("나", 49) + "!", {49, 50}},
  };
  for (const auto& c : cases) EXPECT_EQ(lengths(chunk(c.text)), c.part_lengths) << c.what;
}

TEST(Chunking, PreProcessors) {
  // The match ignores case and word boundaries, so the end of "km." is taken for "M.".
  EXPECT_EQ(pre_processors::word_sub("km."), "kMonsieur");
  EXPECT_EQ(pre_processors::abbreviations("first."), "first");
  EXPECT_EQ(pre_processors::abbreviations("Mr. MR. mſ. items. x."), "Mr MR mſ items x.");
  EXPECT_EQ(pre_processors::tone_marks("Hi? there"), "Hi?  there");
  // Each mark gets its own space. The split swallows the character after a tone mark, so this
  // space is lost instead of a letter.
  EXPECT_EQ(pre_processors::tone_marks("a??！b"), "a? ? ！ b");
  EXPECT_EQ(pre_processors::end_of_line_hyphen("well-\nknown well-\r\nknown"), "wellknown well-\r\nknown");
  EXPECT_EQ(pre_processors::newline("a\r\nb\nc"), "a\r b c");
}

TEST(Chunking, SplitPoints) {
  // The split alone, without pre-processing, cleaning or size limit, so swallowed characters and
  // empty tokens show.
  const auto split = [](const std::string& text) { return default_tokenizer_func().func(text); };
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> tokens;
  } const cases[] = {
      {"ASCII colon after a fullwidth digit", "３:a", {"３:a"}},
      {"ASCII colon after an Arabic-Indic digit", "\u0663:a", {"\u0663:a"}},
      {"ASCII colon after a letter", "a:b", {"a", "b"}},
      {"fullwidth colon always", "3：a", {"3", "a"}},
      {"full stop after . and a letter", "x.y. z", {"x.y. z"}},
      {"letter test is case-insensitive", "x.Y. z", {"x.Y. z"}},
      {"long s is a letter", "x.\u017F. z", {"x.\u017F. z"}},
      {"Kelvin sign is a letter", "x.\u212A. z", {"x.\u212A. z"}},
      {"dotted capital I is a letter", "x.\u0130. z", {"x.\u0130. z"}},
      {"dotless small i is a letter", "x.\u0131. z", {"x.\u0131. z"}},
      {"é is no letter a to z", "x.\u00E9. z", {"x.\u00E9", "z"}},
      {"tone mark takes the next character", "a?bc", {"a?", "c"}},
      {"but not a line feed", "a?\nb", {"a?", "b"}},
      {"separators at both ends give empty tokens", "。a。", {"", "a", ""}},
      {"carriage return stays inside", "a\r b", {"a\r b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.text), c.tokens) << c.what;
  // A token of ideographic spaces is stripped to an empty string but kept, while " . " is dropped.
  // The part of length 0 between two "。" in EdgeCases comes from this.
  EXPECT_EQ(_clean_tokens({"\r a \r", kSp + kSp, " . "}), (std::vector<std::string>{"a", ""}));
}

TEST(Chunking, MinimizeCutsAtTheLastDelimiterWithinReach) {
  EXPECT_EQ(_minimize(" ab cd", " ", 3), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(_minimize("abcdef", " ", 4), (std::vector<std::string>{"abcd", "ef"}));
  EXPECT_EQ(_minimize("abc d", " ", 3), (std::vector<std::string>{"abc", "d"}));
  // The ideographic space is not the delimiter and counts as one character, so it fills the limit
  // of 3 together with "a" and "b".
  EXPECT_EQ(_minimize("a" + kSp + "bcd", " ", 3), (std::vector<std::string>{"a" + kSp + "b", "cd"}));
}

// A long text is cut in time proportional to its length. The chunking runs
// in a child process with a CPU limit far above what a linear pass needs
// (well under a second in a plain build) and far below what a pass that
// rescans the rest of the text at each split point needs (minutes): the
// child is killed at the limit, so a regression fails here instead of
// hanging the suite.
int chunk_in_child_with_cpu_limit(const std::string& text, rlim_t seconds, std::size_t expected_parts) {
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{seconds, seconds};
    // Set in the child only, so the test program keeps its own limits. It counts CPU time, so
    // waiting on a busy machine does not use it up.
    setrlimit(RLIMIT_CPU, &limit);
    const std::size_t parts = chunk(text).size();
    // The comparison is made in the child because an exit status keeps only 8 bits: 66576 would
    // arrive as 16. _exit also skips the exit handlers and stdio buffers inherited from the test
    // program.
    _exit(parts == expected_parts ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

// In the second text 1398000 characters make 13980 full parts, and the 101 after "。" make two
// more, of 100 and 1.
TEST(Chunking, LongTextsAreCutWithinABoundedEffort) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t parts;
  } const cases[] = {
      // Sentences as the speech stage receives them: a split point every 21 characters.
      {"4 MiB of Hangul sentences", repeat(repeat("가나다라마바사", 3) + "。" + kSp, 66576), 66576},
      // One token with no split point: cut hard into parts of 100.
      {"4 MiB of Hangul without punctuation", repeat("가", 1398000) + "。" + repeat("나", 101), 13980 + 2},
  };
  for (const auto& c : cases) EXPECT_EQ(chunk_in_child_with_cpu_limit(c.text, 60, c.parts), 0) << c.what;
}

TEST(Chunking, TokenizerRejectsCasesThatGiveNoPattern) {
  try {
    Tokenizer({{"broken", nullptr}});
    // Reached only if the constructor accepts the null function.
    FAIL() << "constructed";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("expects a list of functions returning compiled regular expression"), std::string::npos);
  }
}

// The split as a plain scan over code points, written from the rules.
std::vector<std::string> reference_split(const std::string& text) {
  // Decoding first lets the rules look one or two whole characters back. The text must be valid
  // UTF-8, since the result is dereferenced unchecked.
  const std::u32string t = *tavelio::decode_utf8(text);
  const std::u32string tone = U"?!\uFF1F\uFF01";
  // These separate wherever they stand. The fullwidth colon is here, but the ASCII one is not, as
  // it depends on the character before it.
  const std::u32string other = U"\u00A1()[]\u00BF\u2026\u2025\u060C;\u2014\u3002\uFF0C\u3001\uFF1A\n";
  const auto letter = [](char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == 0x17F || c == 0x212A || c == 0x130 || c == 0x131;
  };
  const auto digit = [](char32_t c) {  // the Nd characters the fuzz uses
    return (c >= U'0' && c <= U'9') || (c >= 0xFF10 && c <= 0xFF19) || (c >= 0x660 && c <= 0x669);
  };
  std::vector<std::string> tokens;
  std::size_t from = 0, p = 0;
  while (p < t.size()) {
    // The end of the separator found at p; 0 means none, since a match ends at p + 1 or later.
    std::size_t e = 0;
    if (p >= 1 && tone.find(t[p - 1]) != std::u32string::npos && t[p] != U'\n')
      e = p + 1;
    else if ((t[p] == U'.' || t[p] == U',') && p + 1 < t.size() && t[p + 1] == U' ' && !(p >= 2 && t[p - 2] == U'.' && letter(t[p - 1])))
      e = p + 2;
    else if (t[p] == U':' && !(p >= 1 && digit(t[p - 1])))
      e = p + 1;
    else if (other.find(t[p]) != std::u32string::npos)
      e = p + 1;
    if (e == 0) {
      ++p;
      continue;
    }
    tokens.push_back(tavelio::encode_utf8(t.substr(from, p - from)));
    from = p = e;
  }
  // Added even when empty, so a separator at the very end gives a last empty token.
  tokens.push_back(tavelio::encode_utf8(t.substr(from)));
  return tokens;
}

TEST(Chunking, SplitEqualsThePlainScanOnRandomTexts) {
  // Characters on both sides of each rule, such as digits of three scripts before a colon; the
  // space is listed twice to come up more often, as "." and "," separate only before one.
  const std::vector<std::string> alphabet = {"가", "나", "a", "Z", "i", "3", "３", "\u0663", " ", " ", kSp, ".", ",", ":",
                                             "?", "!", "？", "！", "。", "、", "：", "\n", "\r", "(", "]", "…", "—",
                                             "\u017F", "\u212A", "\u0130", "\u0131", "é", "-", "M"};
  // A fixed seed repeats the same texts on each run with the same standard library.
  std::mt19937 rng(1216);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 40);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    for (std::size_t n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    ASSERT_EQ(default_tokenizer_func().func(text), reference_split(text)) << "text: " << text;
  }
}

}  // namespace
}  // namespace quorvane
