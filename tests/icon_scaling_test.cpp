/*
 * Checks scale_down_rgba, which shrinks an RGBA picture by averaging the old pixels under each new
 * one. Colours are weighted by alpha and by the area covered, alpha by area alone. Worked pictures
 * give exact bytes, a one-colour picture tries uneven ratios, and impossible sizes must throw
 * std::invalid_argument.
 */
#include "linux/icon_scaling.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavelio {
namespace {

using Pixels = std::vector<std::uint8_t>;

struct ScaleCase {
  const char* what;
  int width, height;
  Pixels rgba;
  int new_width, new_height;
  Pixels expected;
};

TEST(IconScaling, AveragesTheAreaEachNewPixelCovers) {
  // Alpha weighting in numbers: red at alpha 255 beside blue at 85 gives red 255 × 255 / 340 =
  // 191, blue 255 × 85 / 340 = 64 and alpha 340 / 2 = 170. From 3 to 2, a new pixel spans 1.5 old
  // ones: (0 + 90 / 2) / 1.5 = 30. With no alpha at all there is nothing to divide by, and the
  // result is four zeros.
  const ScaleCase cases[] = {
      {"a 2x2 block of opaque colours averages to one pixel", 2, 2,
       {200, 0, 0, 255, 0, 100, 0, 255,  //
        0, 0, 40, 255, 0, 0, 0, 255},
       1, 1, {50, 25, 10, 255}},
      {"a transparent pixel's colour does not bleed into an opaque one", 2, 1,
       {255, 0, 0, 255, 0, 255, 0, 0}, 1, 1, {255, 0, 0, 128}},
      {"colours count by their alpha", 2, 1,
       {255, 0, 0, 255, 0, 0, 255, 85}, 1, 1, {191, 0, 64, 170}},
      {"transparent stays transparent, with no colour", 2, 2,
       {255, 255, 255, 0, 10, 20, 30, 0,  //
        1, 2, 3, 0, 40, 50, 60, 0},
       1, 1, {0, 0, 0, 0}},
      // 3 -> 2: the middle pixel is split, a third of it into each new one.
      {"a partly covered pixel counts by the part covered", 3, 1,
       {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255}, 2, 1,
       {30, 30, 30, 255, 150, 150, 150, 255}},
      {"each new pixel takes its own corner of the picture", 4, 4,
       {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255,  //
        255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255,  //
        0, 255, 0, 255, 0, 255, 0, 255, 9, 9, 9, 0, 9, 9, 9, 0,          //
        0, 255, 0, 255, 0, 255, 0, 255, 9, 9, 9, 0, 9, 9, 9, 0},
       2, 2,
       {255, 0, 0, 255, 0, 0, 255, 255,  //
        0, 255, 0, 255, 0, 0, 0, 0}},
      {"the same size leaves the pixels as they are", 2, 1,
       {1, 2, 3, 4, 250, 251, 252, 253}, 2, 1, {1, 2, 3, 4, 250, 251, 252, 253}},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(scale_down_rgba(c.rgba, c.width, c.height, c.new_width, c.new_height), c.expected);
  }
}

// A uniform picture stays uniform at any ratio: the weights of every new
// pixel add up to its whole area, however the boundaries fall.
TEST(IconScaling, KeepsAUniformPictureUniformAtAnyRatio) {
  // Alpha 77 matters: the colours are weighted by it and divided by it again, and must still come
  // back exact.
  const std::uint8_t pixel[] = {12, 200, 99, 77};
  // 256 to 128 falls on whole pixels; the others split some, as 5 to 4 does with 1.25 old pixels
  // to a new one.
  for (const auto& [from, to] : {std::pair{256, 128}, {256, 96}, {256, 24}, {7, 3}, {5, 4}}) {
    SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
    Pixels rgba;
    for (int i = 0; i < from * from; ++i) rgba.insert(rgba.end(), pixel, pixel + 4);
    const Pixels scaled = scale_down_rgba(rgba, from, from, to, to);
    ASSERT_EQ(scaled.size(), static_cast<std::size_t>(to * to * 4));
    for (std::size_t i = 0; i < scaled.size(); ++i) ASSERT_EQ(scaled[i], pixel[i % 4]) << "byte " << i;
  }
}

TEST(IconScaling, RefusesToScaleUpOrToReadPixelsThatAreNotThere) {
  // Sixteen bytes are right for 2 × 2, so in the first three cases the new size alone is at fault;
  // 12 bytes hold three pixels of the four.
  const Pixels two_by_two(16, 255);
  struct {
    const char* what;
    Pixels rgba;
    int width, height, new_width, new_height;
  } const cases[] = {
      {"wider", two_by_two, 2, 2, 3, 2},
      {"taller", two_by_two, 2, 2, 2, 3},
      {"empty", two_by_two, 2, 2, 0, 1},
      {"too few bytes for the size", Pixels(12, 255), 2, 2, 1, 1},
      {"no size", Pixels{}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(scale_down_rgba(c.rgba, c.width, c.height, c.new_width, c.new_height), std::invalid_argument);
  }
}

}  // namespace
}  // namespace tavelio
