#include "convert/sequence_comparison.h"

#include <gtest/gtest.h>

#include <random>

#include "convert/suffix_automaton.h"

namespace tavelio {
namespace {

// The rule itself, as plainly as it can be written: try every pair of start
// positions, keep a strictly longer run only (so the earliest in the old
// text, then in the new text, wins a tie), then the same left and right.
// Cubic time: the oracle for short texts.
void reference_runs(std::u32string_view a, std::size_t alo, std::size_t ahi, std::u32string_view b, std::size_t blo,
                    std::size_t bhi, std::vector<CommonRun>& runs) {
  CommonRun best;
  for (std::size_t i = alo; i < ahi; ++i) {
    for (std::size_t j = blo; j < bhi; ++j) {
      std::size_t k = 0;
      while (i + k < ahi && j + k < bhi && a[i + k] == b[j + k]) ++k;
      if (k > best.length) best = {i, j, k};
    }
  }
  if (best.length == 0) return;
  reference_runs(a, alo, best.old_pos, b, blo, best.new_pos, runs);
  runs.push_back(best);
  reference_runs(a, best.old_pos + best.length, ahi, b, best.new_pos + best.length, bhi, runs);
}

std::vector<CommonRun> reference_runs(std::u32string_view a, std::u32string_view b) {
  std::vector<CommonRun> runs;
  reference_runs(a, 0, a.size(), b, 0, b.size(), runs);
  return runs;
}

std::u32string random_text(std::mt19937& rng, std::u32string_view alphabet, std::size_t max_length) {
  std::uniform_int_distribution<std::size_t> length(0, max_length), pick(0, alphabet.size() - 1);
  std::u32string text(length(rng), U'\0');
  for (char32_t& c : text) c = alphabet[pick(rng)];
  return text;
}

// Runs must pair equal characters, in order, without overlap.
void expect_valid_pairing(std::u32string_view a, std::u32string_view b, const std::vector<CommonRun>& runs) {
  std::size_t old_next = 0, new_next = 0;
  for (const CommonRun& r : runs) {
    ASSERT_GT(r.length, 0u);
    ASSERT_GE(r.old_pos, old_next);
    ASSERT_GE(r.new_pos, new_next);
    ASSERT_EQ(a.substr(r.old_pos, r.length), b.substr(r.new_pos, r.length));
    old_next = r.old_pos + r.length;
    new_next = r.new_pos + r.length;
  }
}

// Forces every stretch through the suffix automaton, or through the direct
// scan, so that both ways of finding runs meet the oracle.
constexpr ComparisonLimits kAutomatonOnly{.exact_up_to = SIZE_MAX, .direct_scan_cells = 0};
constexpr ComparisonLimits kDirectScanOnly{.exact_up_to = SIZE_MAX, .direct_scan_cells = SIZE_MAX};

TEST(SequenceComparison, MatchesThePlainRuleOnRandomShortTexts) {
  std::mt19937 rng(20240611);
  // Small alphabets make ties between equally long runs frequent; the
  // kana ones check that code points beyond ASCII behave alike.
  const std::u32string_view alphabets[] = {U"ab", U"abc", U"ab ", U"あい\n", U"abcdefgh"};
  for (int n = 0; n < 4000; ++n) {
    const std::u32string_view alphabet = alphabets[n % std::size(alphabets)];
    const std::u32string a = random_text(rng, alphabet, 24);
    const std::u32string b = random_text(rng, alphabet, 24);
    const auto expected = reference_runs(a, b);
    for (const ComparisonLimits& limits : {kAutomatonOnly, kDirectScanOnly, ComparisonLimits{}}) {
      ASSERT_EQ(common_runs(a, b, limits), expected)
          << "old \"" << std::string(a.begin(), a.end()) << "\" new \"" << std::string(b.begin(), b.end()) << "\"";
    }
  }
}

TEST(SequenceComparison, MatchesThePlainRuleOnLongerTextsWithDeepSplits) {
  std::mt19937 rng(7);
  for (int n = 0; n < 60; ++n) {
    const std::u32string a = random_text(rng, U"abcd", 300);
    std::u32string b = a;
    // A handful of edits, so long runs and many short stretches both occur.
    for (int edit = 0; edit < 6 && !b.empty(); ++edit) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, b.size() - 1)(rng);
      b.replace(at, at % 3, random_text(rng, U"abcde", 4));
    }
    const auto expected = reference_runs(a, b);
    ASSERT_EQ(common_runs(a, b, kAutomatonOnly), expected) << n;
    ASSERT_EQ(common_runs(a, b), expected) << n;
  }
}

TEST(SequenceComparison, TieBreaksEarliestInOldThenInNew) {
  struct Case {
    std::u32string_view old_text, new_text;
    CommonRun longest;
  } const cases[] = {
      {U"ab", U"ba", {0, 1, 1}},        // the a pairs, the b is added
      {U"xaya", U"aa", {1, 0, 1}},      // earliest in old, then earliest in new
      {U"abab", U"ab", {0, 0, 2}},
      {U"aXbc", U"bcaX", {0, 2, 2}},    // equal lengths: the old position decides
      {U"", U"abc", {0, 0, 0}},
      {U"abc", U"xyz", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    for (const ComparisonLimits& limits : {kAutomatonOnly, kDirectScanOnly}) {
      EXPECT_EQ(longest_common_run(c.old_text, c.new_text, limits), c.longest)
          << std::string(c.old_text.begin(), c.old_text.end()) << " / " << std::string(c.new_text.begin(), c.new_text.end());
    }
  }
}

// A long text without repeated stretches, like prose: random words.
std::u32string long_text(std::mt19937& rng, std::size_t length) {
  const std::u32string_view syllables = U"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん、。\n";
  std::u32string text;
  std::uniform_int_distribution<std::size_t> pick(0, syllables.size() - 1);
  while (text.size() < length) text += syllables[pick(rng)];
  return text;
}

TEST(SequenceComparison, LongTextsKeepTheRulesResultInTheCommonCases) {
  std::mt19937 rng(99);
  const std::u32string base = long_text(rng, 60000);
  const std::u32string sentence = U"新しい文を一つ書き足しました。\n";
  struct Case {
    const char* what;
    std::u32string old_text, new_text;
  };
  std::u32string scattered = base;
  for (std::size_t at = 1000; at + 100 < scattered.size(); at += 7919) scattered.replace(at, 5, U"変更した所");
  const Case cases[] = {
      {"insertion in the middle", base, base.substr(0, 30000) + sentence + base.substr(30000)},
      {"insertion at the end", base, base + sentence},
      {"deletion", base, base.substr(0, 20000) + base.substr(21000)},
      {"scattered edits", base, scattered},
  };
  const ComparisonLimits exact{.exact_up_to = SIZE_MAX};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto runs = common_runs(c.old_text, c.new_text);
    expect_valid_pairing(c.old_text, c.new_text, runs);
    EXPECT_EQ(added_characters(c.old_text, c.new_text), added_characters(c.old_text, c.new_text, exact));
  }
}

TEST(SequenceComparison, InputsThatWouldTakeQuadraticTimeStillEndWithAValidPairing) {
  // Every run is one character long and splits off one character only: the
  // rule would rebuild its search for every character.
  const std::size_t n = 60000;
  std::u32string ab;
  for (std::size_t i = 0; i < n / 2; ++i) ab += U"ab";
  const std::u32string a(n, U'a');
  const auto runs = common_runs(a, ab);
  expect_valid_pairing(a, ab, runs);
  const std::u32string added = added_characters(a, ab);
  EXPECT_GE(added.size(), n / 2) << "every b is added";
  EXPECT_EQ(std::count(added.begin(), added.end(), U'b'), static_cast<long>(n / 2));
}

TEST(SuffixAutomaton, AcceptsExactlyTheSubstringsAndKnowsWhereTheyFirstEnd) {
  const std::u32string text = U"abcbcabab";
  const SuffixAutomaton automaton(text);
  const auto walk = [&](std::u32string_view s) {
    SuffixAutomaton::State state = SuffixAutomaton::kRoot;
    for (char32_t c : s) {
      state = automaton.next(state, c);
      if (state == SuffixAutomaton::kNone) break;
    }
    return state;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (std::size_t len = 1; i + len <= text.size(); ++len) {
      const std::u32string_view s = std::u32string_view(text).substr(i, len);
      const auto state = walk(s);
      ASSERT_NE(state, SuffixAutomaton::kNone);
      EXPECT_EQ(automaton.first_end(state) + 1 - len, text.find(s));
    }
  }
  for (std::u32string_view absent : {U"aa", U"cc", U"abcc", U"d", U"babc"}) EXPECT_EQ(walk(absent), SuffixAutomaton::kNone);
}

}  // namespace
}  // namespace tavelio
