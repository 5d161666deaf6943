#include "convert/suffix_automaton.h"

#include <stdexcept>

namespace tavelio {
namespace {

// Fibonacci hashing: the high bits of the product spread neighbouring keys.
std::size_t slot_of(std::uint64_t key, std::size_t mask, int shift) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift) & mask;
}

// The shift that keeps as many high bits of a hash as a table of
// `capacity` (a power of two) has slots.
int shift_for(std::size_t capacity) {
  int bits = 0;
  while ((std::size_t{1} << bits) < capacity) ++bits;
  return 64 - bits;
}

}  // namespace

SuffixAutomaton::SuffixAutomaton(std::u32string_view text) {
  // State numbers share 43 bits of an edge key with 21 bits of character, and
  // edge indices must stay below kNoEdge (3n transitions at most).
  if (text.size() >= (std::size_t{1} << 30)) throw std::length_error("text too long for the comparison");
  states_.reserve(2 * text.size() + 1);
  table_.assign(64, 0);
  shift_ = shift_for(table_.size());
  add_state(0, kNone, 0);
  for (std::size_t i = 0; i < text.size(); ++i) extend(text[i], static_cast<std::uint32_t>(i));
}

std::uint32_t SuffixAutomaton::find_edge(State from, char32_t c) const {
  const StateRecord& state = states_[from];
  if (state.own_edge == kNoEdge) return kNoEdge;
  if (state.own_char == c) return state.own_edge;
  if (state.first_edge == state.own_edge) return kNoEdge;  // it is the only one (the list is newest first)
  const std::uint64_t key = edge_key(from, c);
  const std::size_t mask = table_.size() - 1;
  for (std::size_t slot = slot_of(key, mask, shift_);; slot = (slot + 1) & mask) {
    const std::uint32_t entry = table_[slot];
    if (entry == 0) return kNoEdge;
    if (edges_[entry - 1].key == key) return entry - 1;
  }
}

SuffixAutomaton::State SuffixAutomaton::next(State from, char32_t c) const {
  const std::uint32_t e = find_edge(from, c);
  return e == kNoEdge ? kNone : edges_[e].to;
}

void SuffixAutomaton::grow_table() {
  std::vector<std::uint32_t> bigger(table_.size() * 2, 0);
  const std::size_t mask = bigger.size() - 1;
  const int shift = shift_for(bigger.size());
  for (std::uint32_t e = 0; e < edges_.size(); ++e) {
    if (states_[edges_[e].key >> 21].own_edge == e) continue;  // not in the table
    std::size_t slot = slot_of(edges_[e].key, mask, shift);
    while (bigger[slot] != 0) slot = (slot + 1) & mask;
    bigger[slot] = e + 1;
  }
  table_.swap(bigger);
  shift_ = shift;
}

void SuffixAutomaton::add_edge(State from, char32_t c, State to) {
  const bool own = states_[from].own_edge == kNoEdge;
  if (!own && (table_edges_ + 1) * 2 > table_.size()) grow_table();  // load stays at most one half
  const auto index = static_cast<std::uint32_t>(edges_.size());
  edges_.push_back({edge_key(from, c), to, states_[from].first_edge});
  states_[from].first_edge = index;
  if (own) {
    states_[from].own_char = c;
    states_[from].own_edge = index;
    return;
  }
  ++table_edges_;
  const std::size_t mask = table_.size() - 1;
  std::size_t slot = slot_of(edges_.back().key, mask, shift_);
  while (table_[slot] != 0) slot = (slot + 1) & mask;
  table_[slot] = index + 1;
}

SuffixAutomaton::State SuffixAutomaton::add_state(std::uint32_t length, State link, std::uint32_t first_end) {
  states_.push_back({length, link, first_end, kNoEdge, 0, kNoEdge});
  return static_cast<State>(states_.size() - 1);
}

// The textbook online construction (Blumer et al.), one character at a time.
void SuffixAutomaton::extend(char32_t c, std::uint32_t position) {
  const State cur = add_state(states_[last_].length + 1, kRoot, position);
  State p = last_;
  last_ = cur;
  std::uint32_t e = kNoEdge;
  while (p != kNone && (e = find_edge(p, c)) == kNoEdge) {
    add_edge(p, c, cur);
    p = states_[p].link;
  }
  if (p == kNone) return;  // the link stays at the root
  const State q = edges_[e].to;
  if (states_[p].length + 1 == states_[q].length) {
    states_[cur].link = q;
    return;
  }
  // q holds strings of two different end sets: split off the shorter ones.
  const State clone = add_state(states_[p].length + 1, states_[q].link, states_[q].first_end);
  for (std::uint32_t qe = states_[q].first_edge; qe != kNoEdge; qe = edges_[qe].next_edge)
    add_edge(clone, static_cast<char32_t>(edges_[qe].key & 0x1FFFFF), edges_[qe].to);
  for (; p != kNone; p = states_[p].link) {
    const std::uint32_t pe = find_edge(p, c);
    if (pe == kNoEdge || edges_[pe].to != q) break;
    edges_[pe].to = clone;
  }
  states_[q].link = clone;
  states_[cur].link = clone;
}

}  // namespace tavelio
