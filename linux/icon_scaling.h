// Scaling an icon's picture down to a smaller size for the desktop's icon
// theme, where the .ico has no picture of a size that launchers and
// software centres ask for. Pure functions; any thread may call them.
#pragma once

#include <cstdint>
#include <vector>

namespace tavelio {

// The 8-bit RGBA pixels `rgba` (top row first, `width` x `height`) scaled
// down to `new_width` x `new_height` by area averaging: each new pixel is
// the mean of the source area it covers, partly covered pixels counting by
// the part covered. Colours are averaged weighted by their alpha
// (premultiplied), so that the colour of a transparent pixel never tints its
// neighbours at an edge. Throws std::invalid_argument when the pixels do not
// fill the given size, or when a new side is not between 1 and the old one:
// the pictures are never scaled up.
std::vector<std::uint8_t> scale_down_rgba(const std::vector<std::uint8_t>& rgba, int width, int height, int new_width,
                                          int new_height);

}  // namespace tavelio
