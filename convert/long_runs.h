// The long runs that two texts have in common, found in one pass.
//
// Every run of at least anchor_length + anchor_step - 1 equal characters
// holds an anchor of the old text: the anchor_length characters that start
// at some multiple of anchor_step inside it. So the new text's positions
// are looked up, by a rolling hash of the anchor_length characters ending
// there, among the old text's anchors, and each hit is widened to the
// maximal run through it (a run that extends neither left nor right). A hit
// is always checked character by character, so a hash collision costs time,
// never a wrong run.
//
// Pure function; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "convert/sequence_comparison.h"

namespace tavelio {

// Every maximal common run of at least limits.anchor_length +
// limits.anchor_step - 1 characters, each once, in no particular order.
// Nothing when the search would not pay: an anchor text occurs at more than
// limits.anchor_repeats anchor places, or the lookups and widenings take
// more than `work_limit` character steps.
std::optional<std::vector<CommonRun>> long_maximal_runs(std::u32string_view old_text, std::u32string_view new_text,
                                                        const ComparisonLimits& limits, std::size_t work_limit);

// The length from which a run counts as long under `limits`.
inline std::size_t long_run_length(const ComparisonLimits& limits) {
  return limits.anchor_length + limits.anchor_step - 1;
}

}  // namespace tavelio
