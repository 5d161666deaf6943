// The eight sound pads as one table: each pad's number, the key that plays
// it, the key that registers it, and its place in the window. The labels,
// the places and the shortcut rows are all made from it.
#pragma once

#include <array>

namespace tavelio {

struct PadRow {
  int number;         // 1 to 8; names the pad, its label and save/N.mp3
  char play_key;      // key identity that plays the pad
  char register_key;  // key identity that registers the pad
  int x, y;           // place in the main window
};

inline constexpr std::array<PadRow, 8> kPads = {{
    {1, 'Q', '1', 431, 210},
    {2, 'W', '2', 510, 210},
    {3, 'E', '3', 431, 280},
    {4, 'R', '4', 510, 280},
    {5, 'A', '5', 431, 350},
    {6, 'S', '6', 510, 350},
    {7, 'D', '7', 431, 420},
    {8, 'F', '8', 510, 420},
}};

}  // namespace tavelio
