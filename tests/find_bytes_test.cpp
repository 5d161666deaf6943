/*
 * Holds find_bytes to the answer of std::string_view::find on the same inputs, so expected
 * offsets, npos for a miss included, are not written by hand.
 */
#include "platform/find_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace tavelio {
namespace {

TEST(FindBytes, FindsTheFirstOccurrenceAsStringViewFindDoes) {
  // The first あいう starts at byte 5000, so "aあ" must be found at 4999, across the seam.
  const std::string long_text = std::string(5000, 'a') + "あいう" + std::string(5000, 'a') + "あいう";
  const struct {
    std::string haystack, needle;
  } cases[] = {
      {"", ""},           {"abc", ""},        {"", "a"},          {"abc", "abc"},     {"abc", "abcd"},
      {"abcabc", "ca"},   {"aaab", "aab"},    {"かきくけこ", "く"}, {"かきくけこ", "こ"}, {"かきくけこ", "さ"},
      {long_text, "あいう"}, {long_text, "aあ"}, {long_text, "いうa"}, {std::string("a\0b", 3), std::string("\0b", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(find_bytes(c.haystack, c.needle), std::string_view(c.haystack).find(c.needle)) << c.haystack.size() << " " << c.needle;
}

}  // namespace
}  // namespace tavelio
