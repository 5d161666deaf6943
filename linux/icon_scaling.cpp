#include "linux/icon_scaling.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace tavelio {
namespace {

// How much of each source pixel along one side falls inside each new pixel.
// Sides are measured in units of 1/(old * new) so that every boundary falls
// on a whole number: source pixel i spans [i*new, (i+1)*new), new pixel o
// spans [o*old, (o+1)*old).
struct Span {
  int first = 0;                     // the first source pixel it covers
  std::vector<std::int64_t> weight;  // the overlap with each covered pixel
};

std::vector<Span> spans(int old_size, int new_size) {
  std::vector<Span> result(static_cast<std::size_t>(new_size));
  for (int o = 0; o < new_size; ++o) {
    const std::int64_t begin = static_cast<std::int64_t>(o) * old_size;
    const std::int64_t end = begin + old_size;
    Span& span = result[static_cast<std::size_t>(o)];
    span.first = static_cast<int>(begin / new_size);
    for (int i = span.first; static_cast<std::int64_t>(i) * new_size < end; ++i) {
      const std::int64_t from = std::max<std::int64_t>(begin, static_cast<std::int64_t>(i) * new_size);
      const std::int64_t to = std::min<std::int64_t>(end, static_cast<std::int64_t>(i + 1) * new_size);
      span.weight.push_back(to - from);
    }
  }
  return result;
}

std::uint8_t rounded_quotient(std::int64_t numerator, std::int64_t denominator) {
  return static_cast<std::uint8_t>((numerator + denominator / 2) / denominator);
}

}  // namespace

std::vector<std::uint8_t> scale_down_rgba(const std::vector<std::uint8_t>& rgba, int width, int height, int new_width,
                                          int new_height) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    throw std::invalid_argument("scale_down_rgba: " + std::to_string(rgba.size()) + " bytes are no " +
                                std::to_string(width) + "x" + std::to_string(height) + " RGBA picture");
  if (new_width < 1 || new_height < 1 || new_width > width || new_height > height)
    throw std::invalid_argument("scale_down_rgba: cannot scale " + std::to_string(width) + "x" +
                                std::to_string(height) + " down to " + std::to_string(new_width) + "x" +
                                std::to_string(new_height));
  const std::vector<Span> columns = spans(width, new_width);
  const std::vector<Span> rows = spans(height, new_height);
  // Every new pixel covers the same area: old width x old height units.
  const std::int64_t area = static_cast<std::int64_t>(width) * height;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(new_width) * static_cast<std::size_t>(new_height) * 4);
  std::uint8_t* next = out.data();
  for (const Span& row : rows) {
    for (const Span& column : columns) {
      std::int64_t alpha = 0;              // the covered alpha, weighted by area
      std::int64_t colour[3] = {0, 0, 0};  // the same, times each channel
      for (std::size_t dy = 0; dy < row.weight.size(); ++dy) {
        const std::size_t y = static_cast<std::size_t>(row.first) + dy;
        for (std::size_t dx = 0; dx < column.weight.size(); ++dx) {
          const std::size_t x = static_cast<std::size_t>(column.first) + dx;
          const std::uint8_t* p = &rgba[(y * static_cast<std::size_t>(width) + x) * 4];
          const std::int64_t covered = row.weight[dy] * column.weight[dx] * p[3];
          alpha += covered;
          for (int c = 0; c < 3; ++c) colour[c] += covered * p[c];
        }
      }
      for (int c = 0; c < 3; ++c) *next++ = alpha == 0 ? 0 : rounded_quotient(colour[c], alpha);
      *next++ = rounded_quotient(alpha, area);
    }
  }
  return out;
}

}  // namespace tavelio
