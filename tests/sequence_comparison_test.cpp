#include "convert/sequence_comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
// scan, so that both ways of finding runs meet the oracle; the short anchors
// make runs of three characters long, so that short texts take the way of
// long runs too (and, with one place per anchor allowed, often give it up).
constexpr ComparisonLimits kAutomatonOnly{.direct_scan_cells = 0, .exact_up_to = SIZE_MAX};
constexpr ComparisonLimits kDirectScanOnly{.direct_scan_cells = SIZE_MAX, .exact_up_to = SIZE_MAX};
constexpr ComparisonLimits kShortAnchors{.anchor_length = 2, .anchor_step = 2, .anchor_repeats = SIZE_MAX};
constexpr ComparisonLimits kOneCharacterAnchors{.direct_scan_cells = 0, .anchor_length = 1, .anchor_step = 1, .anchor_repeats = SIZE_MAX};
constexpr ComparisonLimits kRareAnchors{.anchor_length = 2, .anchor_step = 2, .anchor_repeats = 1};
constexpr ComparisonLimits kEveryWay[] = {kAutomatonOnly, kDirectScanOnly, ComparisonLimits{}, kShortAnchors, kOneCharacterAnchors, kRareAnchors};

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
    for (const ComparisonLimits& limits : kEveryWay) {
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
    for (const ComparisonLimits& limits : kEveryWay) ASSERT_EQ(common_runs(a, b, limits), expected) << n;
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

// The rule again, for long texts: a stretch's longest run is found by a
// binary search on its length, each length tried with a table of the old
// side's stretches of that length by hash (every hit checked character by
// character). Of the runs of the greatest length it keeps the one earliest
// in the old text, then in the new.
class PlainRule {
 public:
  static std::vector<CommonRun> runs(std::u32string_view a, std::u32string_view b) {
    std::vector<CommonRun> out;
    split(a, 0, a.size(), b, 0, b.size(), out);
    return out;
  }

 private:
  using Table = std::vector<std::pair<std::uint64_t, std::size_t>>;  // (hash, position), sorted
  static constexpr std::uint64_t kBase = 1000003;

  // Calls f(position, hash) for every stretch of `length` in `text`.
  template <typename F>
  static void each_hash(std::u32string_view text, std::size_t length, F&& f) {
    std::uint64_t h = 0, top = 1;
    for (std::size_t i = 0; i < length; ++i) top *= kBase;
    for (std::size_t i = 0; i < text.size(); ++i) {
      h = h * kBase + text[i];
      if (i >= length) h -= top * text[i - length];
      if (i + 1 >= length) f(i + 1 - length, h);
    }
  }

  // The earliest run of `length` under the tie rule, or length 0.
  static CommonRun earliest_of_length(std::u32string_view a, std::u32string_view b, std::size_t length) {
    Table table;
    each_hash(a, length, [&](std::size_t i, std::uint64_t h) { table.emplace_back(h, i); });
    std::sort(table.begin(), table.end());
    CommonRun best;
    each_hash(b, length, [&](std::size_t j, std::uint64_t h) {
      for (auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(h, std::size_t{0}));
           it != table.end() && it->first == h; ++it) {
        const std::size_t i = it->second;
        if (best.length != 0 && i >= best.old_pos) break;  // not earlier in the old text
        if (a.substr(i, length) == b.substr(j, length)) {
          best = {i, j, length};
          break;
        }
      }
    });
    return best;
  }

  static CommonRun longest(std::u32string_view a, std::u32string_view b) {
    // The common beginning and end are runs, so the longest is at least as
    // long; a search that gallops up from there is short for an edit.
    std::size_t lo = 0, hi = std::min(a.size(), b.size());
    while (lo < hi && a[lo] == b[lo]) ++lo;
    std::size_t end = 0;
    while (end < hi && a[a.size() - 1 - end] == b[b.size() - 1 - end]) ++end;
    lo = std::max(lo, end);
    for (std::size_t step = 1; lo + step <= hi; step *= 2) {
      if (earliest_of_length(a, b, lo + step).length == 0) {
        hi = lo + step - 1;
        break;
      }
      lo += step;
    }
    while (lo < hi) {
      const std::size_t mid = (lo + hi + 1) / 2;
      if (earliest_of_length(a, b, mid).length != 0)
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo == 0 ? CommonRun{} : earliest_of_length(a, b, lo);
  }

  static void split(std::u32string_view a, std::size_t alo, std::size_t ahi, std::u32string_view b, std::size_t blo,
                    std::size_t bhi, std::vector<CommonRun>& out) {
    if (alo == ahi || blo == bhi) return;
    const CommonRun found = longest(a.substr(alo, ahi - alo), b.substr(blo, bhi - blo));
    if (found.length == 0) return;
    const CommonRun run{alo + found.old_pos, blo + found.new_pos, found.length};
    split(a, alo, run.old_pos, b, blo, run.new_pos, out);
    out.push_back(run);
    split(a, run.old_pos + run.length, ahi, b, run.new_pos + run.length, bhi, out);
  }
};

// Prose-like text from a small vocabulary, so that short runs repeat
// everywhere and equally long runs tie often.
std::u32string long_text(std::mt19937& rng, std::size_t length) {
  static const std::u32string_view kWords[] = {U"今日は", U"雨", U"晴れ", U"です。", U"駅まで", U"歩いて", U"行きました。", U"\n",
                                               U"私は", U"本を", U"読み", U"ました。", U"、", U"友達と", U"公園で", U"あそびました。"};
  std::u32string text;
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
  while (text.size() < length) text += kWords[pick(rng)];
  text.resize(length);
  return text;
}

TEST(SequenceComparison, LongTextsFollowThePlainRuleAfterEveryKindOfEdit) {
  std::mt19937 rng(99);
  for (const std::size_t size : {5000u, 50000u, 200000u}) {
    const std::u32string base = long_text(rng, size);
    const std::size_t mid = size / 2;
    const std::u32string other = long_text(rng, 120);
    const auto head = [&](std::size_t n) { return base.substr(0, n); };
    const auto tail = [&](std::size_t from) { return base.substr(from); };
    struct Case {
      const char* what;
      std::u32string old_text, new_text;
    };
    const Case cases[] = {
        // Insertions that repeat the characters after them, so that the
        // longest run is not the common prefix.
        {"a sentence before the text that starts as the text does", U"今日は雨です。" + base, U"今日は晴れです。今日は雨です。" + base},
        {"a copy of the next 40 characters in the middle", base, head(mid) + base.substr(mid, 40) + tail(mid)},
        {"a copy of the next 3 characters at the start", base, head(3) + base},
        {"a copy of the last 30 characters at the end", base, base + tail(size - 30)},
        {"a sentence that starts like what follows it", base, head(mid) + base.substr(mid, 3) + U"晴れの日" + tail(mid)},
        // Deletions and replacements at the start, the middle and the end.
        {"deletion at the start", base, tail(100)},
        {"deletion in the middle", base, head(mid) + tail(mid + 100)},
        {"deletion at the end", base, head(size - 100)},
        {"replacement at the start", base, other + tail(100)},
        {"replacement in the middle", base, head(mid) + other + tail(mid + 100)},
        {"replacement at the end", base, head(size - 100) + other},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(size) + " characters");
      EXPECT_EQ(common_runs(c.old_text, c.new_text), PlainRule::runs(c.old_text, c.new_text));
    }
  }
}

TEST(SequenceComparison, AnInsertedSentenceIsHeardAsItWasWritten) {
  // The inserted sentence shares its start with the text after it; pairing
  // the common prefix first would rotate it into "晴れです。今日は".
  std::mt19937 rng(5);
  const std::u32string rest = long_text(rng, 5100);
  for (const std::u32string& before : {std::u32string(), long_text(rng, 500) + U"\n"}) {
    const std::u32string old_text = before + U"今日は雨です。" + rest;
    const std::u32string new_text = before + U"今日は晴れです。今日は雨です。" + rest;
    EXPECT_EQ(added_characters(old_text, new_text), U"今日は晴れです。") << before.size();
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
