#include "convert/long_runs.h"

#include <cstdint>

namespace tavelio {
namespace {

// Polynomial hash of anchor_length characters, modulo 2^64.
constexpr std::uint64_t kBase = 0x100000001B3ull;

std::uint64_t hash_of(std::u32string_view text) {
  std::uint64_t h = 0;
  for (const char32_t c : text) h = h * kBase + c;
  return h;
}

std::uint64_t power(std::uint64_t base, std::size_t exponent) {
  std::uint64_t result = 1;
  while (exponent-- > 0) result *= base;
  return result;
}

// The old text's anchors by hash: an open-addressing table of chains, each
// chain the anchor places that share one hash.
class AnchorIndex {
 public:
  // False when one hash collects more than `repeats` places.
  bool build(std::u32string_view old_text, std::size_t length, std::size_t step, std::size_t repeats) {
    const std::size_t anchors = (old_text.size() - length) / step + 1;
    std::size_t capacity = 16;
    while (capacity < 2 * anchors) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    next_.assign(anchors, kEnd);
    for (std::size_t a = 0; a < anchors; ++a) {
      const std::uint64_t h = hash_of(old_text.substr(a * step, length));
      Slot& slot = slots_[slot_of(h)];
      if (slot.count == 0) slot.hash = h;
      if (++slot.count > repeats) return false;
      next_[a] = slot.head;
      slot.head = static_cast<std::uint32_t>(a);
    }
    step_ = step;
    return true;
  }

  // Calls `f` with the old position of every anchor whose hash is `h`.
  template <typename F>
  void for_each(std::uint64_t h, F&& f) const {
    const Slot& slot = slots_[slot_of(h)];
    for (std::uint32_t a = slot.count == 0 ? kEnd : slot.head; a != kEnd; a = next_[a]) f(std::size_t{a} * step_);
  }

 private:
  static constexpr std::uint32_t kEnd = UINT32_MAX;
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t head = kEnd;
    std::uint32_t count = 0;
  };

  // The slot that holds `h`, or the free one where it would go.
  std::size_t slot_of(std::uint64_t h) const {
    for (std::size_t i = ((h * 0x9E3779B97F4A7C15ull) >> 32) & mask_;; i = (i + 1) & mask_)
      if (slots_[i].count == 0 || slots_[i].hash == h) return i;
  }

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> next_;
  std::size_t mask_ = 0;
  std::size_t step_ = 1;
};

}  // namespace

std::optional<std::vector<CommonRun>> long_maximal_runs(std::u32string_view old_text, std::u32string_view new_text,
                                                        const ComparisonLimits& limits, std::size_t work_limit) {
  const std::size_t length = limits.anchor_length;
  std::vector<CommonRun> runs;
  if (length == 0 || limits.anchor_step == 0) return std::nullopt;
  // A long run is at least `length` characters: none fits.
  if (old_text.size() < length || new_text.size() < length) return runs;

  AnchorIndex index;
  if (!index.build(old_text, length, limits.anchor_step, limits.anchor_repeats)) return std::nullopt;

  const std::size_t step = limits.anchor_step;
  const std::uint64_t drop = power(kBase, length);
  std::uint64_t h = hash_of(new_text.substr(0, length - 1));
  std::size_t work = 0;
  bool over = false;
  for (std::size_t end = length - 1; end < new_text.size() && !over; ++end) {
    h = h * kBase + new_text[end];
    if (end >= length) h -= drop * new_text[end - length];
    const std::size_t j = end + 1 - length;  // where the window starts in the new text
    index.for_each(h, [&](std::size_t i) {
      work += length + step;
      if (old_text.substr(i, length) != new_text.substr(j, length)) return;  // a hash collision
      // When the run goes back past the previous anchor, that anchor's hit
      // (one step earlier on the same diagonal) has widened it already.
      std::size_t back = 0;
      while (back < i && back < j && old_text[i - 1 - back] == new_text[j - 1 - back])
        if (++back == step) return;
      std::size_t run = back + length;
      while (i - back + run < old_text.size() && j - back + run < new_text.size() &&
             old_text[i - back + run] == new_text[j - back + run])
        ++run;
      work += run;
      if (run >= long_run_length(limits)) runs.push_back({i - back, j - back, run});
      if (work > work_limit) over = true;
    });
  }
  if (over) return std::nullopt;
  return runs;
}

}  // namespace tavelio
