#include "convert/sequence_comparison.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "convert/long_runs.h"
#include "convert/suffix_automaton.h"

namespace tavelio {
namespace {

// Keeps the best run seen under the tie rule: longer first, then earlier in
// the old text, then earlier in the new text.
struct BestRun {
  CommonRun run;
  void offer(std::size_t old_pos, std::size_t new_pos, std::size_t length) {
    if (length == 0 || length < run.length) return;
    if (length == run.length &&
        (old_pos > run.old_pos || (old_pos == run.old_pos && new_pos >= run.new_pos)))
      return;
    run = {old_pos, new_pos, length};
  }
};

// Every pair of positions, one row of run lengths at a time.
CommonRun scan_directly(std::u32string_view a, std::u32string_view b) {
  std::vector<std::size_t> row(b.size() + 1, 0);  // row[j + 1]: run ending at b[j]
  BestRun best;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = b.size(); j-- > 0;) {
      row[j + 1] = a[i] == b[j] ? row[j] + 1 : 0;
      best.offer(i + 1 - row[j + 1], j + 1 - row[j + 1], row[j + 1]);
    }
  }
  return best.run;
}

// Builds the automaton on the shorter side and walks the longer one through
// it. At each position of the walk the state holds the longest stretch that
// ends there and occurs in the automaton's side; the state's first end
// gives that stretch's earliest occurrence there. Every run of the greatest
// length shows up this way, so the tie rule can pick among all of them.
CommonRun scan_with_automaton(std::u32string_view old_text, std::u32string_view new_text) {
  const bool on_old = old_text.size() <= new_text.size();
  const SuffixAutomaton automaton(on_old ? old_text : new_text);
  const std::u32string_view walked = on_old ? new_text : old_text;
  BestRun best;
  SuffixAutomaton::State state = SuffixAutomaton::kRoot;
  std::size_t length = 0;
  for (std::size_t i = 0; i < walked.size(); ++i) {
    SuffixAutomaton::State to;
    // A character the other side lacks ends every stretch at once, without
    // following the suffix links down one by one.
    if (automaton.next(SuffixAutomaton::kRoot, walked[i]) == SuffixAutomaton::kNone) {
      state = SuffixAutomaton::kRoot;
      length = 0;
      continue;
    }
    while ((to = automaton.next(state, walked[i])) == SuffixAutomaton::kNone && state != SuffixAutomaton::kRoot) {
      state = automaton.link(state);
      length = automaton.length(state);
    }
    if (to == SuffixAutomaton::kNone) {
      length = 0;
      continue;
    }
    state = to;
    ++length;
    const std::size_t there = automaton.first_end(state) + 1 - length;
    const std::size_t here = i + 1 - length;
    if (on_old)
      best.offer(there, here, length);
    else
      best.offer(here, there, length);
  }
  return best.run;
}

// A stretch still to compare: old [old_begin, old_end), new [new_begin,
// new_end), and the long runs that reach into it by at least the long
// length: order[cand_begin, cand_end) of common_runs.
struct Stretch {
  std::size_t old_begin, old_end, new_begin, new_end;
  std::size_t cand_begin = 0, cand_end = 0;
  std::size_t old_size() const { return old_end - old_begin; }
  std::size_t new_size() const { return new_end - new_begin; }
};

// The part of run `r` that lies inside stretch `s` (length 0 when none).
CommonRun clip(const CommonRun& r, const Stretch& s) {
  if (r.old_pos >= s.old_end || r.new_pos >= s.new_end) return {};
  const std::size_t from = std::max(s.old_begin > r.old_pos ? s.old_begin - r.old_pos : 0,
                                    s.new_begin > r.new_pos ? s.new_begin - r.new_pos : 0);
  const std::size_t to = std::min({r.length, s.old_end - r.old_pos, s.new_end - r.new_pos});
  if (from >= to) return {};
  return {r.old_pos + from, r.new_pos + from, to - from};
}

// Pairs the common prefix and suffix of a stretch; returns what lies between.
Stretch pair_ends(std::u32string_view old_text, std::u32string_view new_text, Stretch s, std::vector<CommonRun>& runs) {
  std::size_t prefix = 0;
  while (prefix < s.old_size() && prefix < s.new_size() && old_text[s.old_begin + prefix] == new_text[s.new_begin + prefix])
    ++prefix;
  if (prefix > 0) runs.push_back({s.old_begin, s.new_begin, prefix});
  s.old_begin += prefix;
  s.new_begin += prefix;
  std::size_t suffix = 0;
  while (suffix < s.old_size() && suffix < s.new_size() && old_text[s.old_end - 1 - suffix] == new_text[s.new_end - 1 - suffix])
    ++suffix;
  if (suffix > 0) runs.push_back({s.old_end - suffix, s.new_end - suffix, suffix});
  s.old_end -= suffix;
  s.new_end -= suffix;
  return s;
}

}  // namespace

CommonRun longest_common_run(std::u32string_view old_text, std::u32string_view new_text, const ComparisonLimits& limits) {
  if (old_text.empty() || new_text.empty()) return {};
  if (old_text.size() * new_text.size() <= limits.direct_scan_cells) return scan_directly(old_text, new_text);
  return scan_with_automaton(old_text, new_text);
}

std::vector<CommonRun> common_runs(std::u32string_view old_text, std::u32string_view new_text, const ComparisonLimits& limits) {
  std::vector<CommonRun> runs;
  const std::size_t total = old_text.size() + new_text.size();
  const std::size_t budget = limits.work_per_character * total;
  // Short texts follow the rule whatever it costs.
  const bool bounded = total > limits.exact_up_to;
  std::size_t work = 0;

  // Every long maximal run, or none at all when finding them would not pay;
  // each stretch below holds those that still reach into it as long runs.
  const std::vector<CommonRun> long_runs =
      long_maximal_runs(old_text, new_text, limits, budget / 4).value_or(std::vector<CommonRun>{});
  const std::size_t long_length = long_run_length(limits);
  std::vector<std::uint32_t> order(long_runs.size());
  std::iota(order.begin(), order.end(), 0u);

  std::vector<Stretch> pending{{0, old_text.size(), 0, new_text.size(), 0, order.size()}};
  while (!pending.empty()) {
    const Stretch s = pending.back();
    pending.pop_back();
    if (s.old_size() == 0 || s.new_size() == 0) continue;
    if (bounded && work > budget) {
      pair_ends(old_text, new_text, s, runs);
      continue;
    }
    CommonRun run;
    if (s.cand_begin < s.cand_end) {
      // A long run reaches into the stretch, so its longest run is long, and
      // every long run of the stretch is part of one of these.
      BestRun best;
      for (std::size_t c = s.cand_begin; c < s.cand_end; ++c) {
        const CommonRun part = clip(long_runs[order[c]], s);
        best.offer(part.old_pos, part.new_pos, part.length);
      }
      work += s.cand_end - s.cand_begin;
      run = best.run;
    } else {
      // Every run of the stretch is short (or the long ones are unknown).
      const std::size_t cells = s.old_size() * s.new_size();
      work += cells <= limits.direct_scan_cells ? cells : s.old_size() + s.new_size();
      const CommonRun found = longest_common_run(old_text.substr(s.old_begin, s.old_size()),
                                                 new_text.substr(s.new_begin, s.new_size()), limits);
      if (found.length == 0) continue;
      run = {s.old_begin + found.old_pos, s.new_begin + found.new_pos, found.length};
    }
    runs.push_back(run);
    Stretch left{s.old_begin, run.old_pos, s.new_begin, run.new_pos};
    Stretch right{run.old_pos + run.length, s.old_end, run.new_pos + run.length, s.new_end};
    // A long run reaches into one side at most: reaching into both, it would
    // cross the paired run and be longer than it.
    const auto first = order.begin() + static_cast<std::ptrdiff_t>(s.cand_begin);
    const auto last = order.begin() + static_cast<std::ptrdiff_t>(s.cand_end);
    const auto reaches = [&](const Stretch& side) {
      return [&](std::uint32_t r) { return clip(long_runs[r], side).length >= long_length; };
    };
    const auto left_end = std::partition(first, last, reaches(left));
    const auto right_end = std::partition(left_end, last, reaches(right));
    left.cand_begin = s.cand_begin;
    left.cand_end = right.cand_begin = static_cast<std::size_t>(left_end - order.begin());
    right.cand_end = static_cast<std::size_t>(right_end - order.begin());
    pending.push_back(left);
    pending.push_back(right);
  }
  std::sort(runs.begin(), runs.end(), [](const CommonRun& x, const CommonRun& y) { return x.old_pos < y.old_pos; });
  return runs;
}

std::u32string added_characters(std::u32string_view old_text, std::u32string_view new_text, const ComparisonLimits& limits) {
  std::u32string added;
  std::size_t next = 0;  // first new position not yet looked at
  for (const CommonRun& run : common_runs(old_text, new_text, limits)) {
    added.append(new_text.substr(next, run.new_pos - next));
    next = run.new_pos + run.length;
  }
  added.append(new_text.substr(next));
  return added;
}

}  // namespace tavelio
