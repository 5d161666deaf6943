// Character-sequence comparison in the manner of Ratcliff and Obershelp.
//
// The comparison pairs characters of an old text with equal characters of a
// new text, keeping their order: it pairs the longest run common to both
// (of several, the one that starts earliest in the old text, and of those
// the one that starts earliest in the new text), then does the same,
// separately, left and right of that run. Characters of the new text left
// without a partner are the added ones.
//
// The result follows that rule at every length. Two ways of finding a
// stretch's longest run make it fast without changing what is found:
//   - Long runs (at least anchor_length + anchor_step - 1 characters) come
//     from one pass over both texts: every such run holds one of the old
//     text's anchors (anchor_length characters starting at a multiple of
//     anchor_step), so looking each position of the new text up among them
//     finds every long maximal run. A stretch's longest run, when it is
//     long, is one of those runs cut to the stretch, so only the short
//     stretches left around an ordinary edit need a search of their own.
//   - A stretch without a long run is searched with a suffix automaton
//     (linear in the shorter side) or, when both sides are short, by a
//     direct scan.
// The one departure, for texts longer than exact_up_to together: once the
// searches have done work_per_character times their length in character steps
// (texts whose common runs are all short and split off one at a time, such
// as "aaaa..." against "abab..."), each stretch still open is settled by
// pairing its common prefix and suffix alone; the rest of its new
// characters count as added, so nothing added is ever missed.
//
// The stretches wait on an explicit stack, so no input can exhaust the call
// stack. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavelio {

// A run of `length` equal characters at old_pos in the old text and new_pos
// in the new text.
struct CommonRun {
  std::size_t old_pos = 0;
  std::size_t new_pos = 0;
  std::size_t length = 0;
  bool operator==(const CommonRun&) const = default;
};

struct ComparisonLimits {
  // A stretch whose sides multiply to at most this many is searched by
  // comparing every pair of positions instead of building an automaton.
  std::size_t direct_scan_cells = 1 << 14;
  // The anchors that find long runs: anchor_length characters at every
  // anchor_step-th position of the old text. Runs of at least
  // anchor_length + anchor_step - 1 characters count as long.
  std::size_t anchor_length = 32;
  std::size_t anchor_step = 32;
  // An anchor text found at more places than this (a text repeating
  // itself) makes the pass too slow to pay; the stretches are then all
  // searched on their own, which keeps the result.
  std::size_t anchor_repeats = 32;
  // Character steps of the searches per code point of both texts, before
  // the open stretches are settled by their common prefix and suffix.
  std::size_t work_per_character = 64;
  // Up to this many code points in both texts together, that limit does
  // not apply: the rule holds whatever it costs.
  std::size_t exact_up_to = 10000;
};

// The longest run common to both texts under the tie rule; length 0 when
// they share no character.
CommonRun longest_common_run(std::u32string_view old_text, std::u32string_view new_text,
                             const ComparisonLimits& limits = {});

// All paired runs, in text order (neither overlapping nor crossing).
std::vector<CommonRun> common_runs(std::u32string_view old_text, std::u32string_view new_text,
                                   const ComparisonLimits& limits = {});

// The characters of the new text that no run covers, in their order.
std::u32string added_characters(std::u32string_view old_text, std::u32string_view new_text,
                                const ComparisonLimits& limits = {});

}  // namespace tavelio
