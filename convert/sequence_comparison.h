// Character-sequence comparison in the manner of Ratcliff and Obershelp.
//
// The comparison pairs characters of an old text with equal characters of a
// new text, keeping their order: it pairs the longest run common to both
// (of several, the one that starts earliest in the old text, and of those
// the one that starts earliest in the new text), then does the same,
// separately, left and right of that run. Characters of the new text left
// without a partner are the added ones.
//
// Texts whose lengths add up to at most ComparisonLimits::exact_up_to code
// points follow that rule exactly. Longer texts take two shortcuts, which
// keep the rule's result for an insertion, a deletion or a few scattered
// edits but may pair differently where equal runs tie:
//   1. their common prefix and suffix are paired first;
//   2. once the run search has done work_per_character times their length
//      in character steps (an input built to make it quadratic, such as
//      "aaaa..." against "abab..."), each stretch still open is settled by
//      pairing its common prefix and suffix alone; the rest of its new
//      characters count as added, so nothing added is ever missed.
//
// Runs are found with a suffix automaton (linear in the shorter side), or
// by a direct scan when both sides of a stretch are short. The stretches
// wait on an explicit stack, so no input can exhaust the call stack.
// Pure functions; any thread.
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
  // Up to this many code points in both texts together, the rule holds exactly.
  std::size_t exact_up_to = 10000;
  // A stretch whose sides multiply to at most this many is searched by
  // comparing every pair of positions instead of building an automaton.
  std::size_t direct_scan_cells = 1 << 14;
  // Longer texts: character steps of the run search per code point.
  std::size_t work_per_character = 64;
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
