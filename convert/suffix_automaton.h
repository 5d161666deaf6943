// A suffix automaton of a text of code points: the smallest automaton that
// accepts every substring of the text. Each state stands for a set of
// substrings that end at the same positions of the text; following the
// transitions of a second text through it gives, at every position, the
// longest stretch ending there that also occurs in the first.
//
// Built in time and memory linear in the text: at most 2n states and 3n
// transitions. Immutable after construction; any thread may read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavelio {

class SuffixAutomaton {
 public:
  using State = std::uint32_t;
  static constexpr State kRoot = 0;
  static constexpr State kNone = UINT32_MAX;

  // Throws std::length_error for texts of a billion characters or more.
  explicit SuffixAutomaton(std::u32string_view text);

  // The state reached from `from` by `c`, or kNone.
  State next(State from, char32_t c) const;
  // The state of the longest suffix of `s`'s strings that lies in another state.
  State link(State s) const { return states_[s].link; }
  // The length of the longest string of `s`.
  std::uint32_t length(State s) const { return states_[s].length; }
  // Where the strings of `s` first end in the text: the index of their last
  // character at their earliest occurrence.
  std::uint32_t first_end(State s) const { return states_[s].first_end; }

 private:
  struct StateRecord {
    std::uint32_t length;
    State link;
    std::uint32_t first_end;
    std::uint32_t first_edge;  // index into edges_, or kNoEdge
    // The state's first transition is kept here and not in the hash table:
    // most states have one, and a text repeating itself walks long chains
    // of them, which then read memory in order instead of at random.
    char32_t own_char;
    std::uint32_t own_edge;  // index into edges_, or kNoEdge
  };
  // One transition; the edges of a state form a list through `next_edge`,
  // which cloning a state walks. Lookups go through the hash table instead.
  struct Edge {
    std::uint64_t key;  // from-state and character, see edge_key()
    State to;
    std::uint32_t next_edge;
  };
  static constexpr std::uint32_t kNoEdge = UINT32_MAX;

  static std::uint64_t edge_key(State from, char32_t c) { return (std::uint64_t{from} << 21) | c; }
  std::uint32_t find_edge(State from, char32_t c) const;
  void add_edge(State from, char32_t c, State to);
  void grow_table();
  State add_state(std::uint32_t length, State link, std::uint32_t first_end);
  void extend(char32_t c, std::uint32_t position);

  std::vector<StateRecord> states_;
  std::vector<Edge> edges_;
  std::vector<std::uint32_t> table_;  // open addressing: edge index + 1, 0 when free
  int shift_ = 0;                      // see slot_of()
  std::size_t table_edges_ = 0;        // edges held in table_
  State last_ = kRoot;
};

}  // namespace tavelio
