// The eight sound pads as one table: each pad's number, the key that plays
// it, the key that registers it, and its widget. The shortcut rows are made
// from it; each pad's widget is a row of the widget table (widget_table.h),
// which is checked against this one as it compiles.
#pragma once

#include <array>

#include "app/widget_names.h"

namespace tavelio {

struct PadRow {
  int number;         // 1 to 8; names the pad, its label and save/N.mp3
  char play_key;      // key identity that plays the pad
  char register_key;  // key identity that registers the pad
  const char* path;   // its button in the main window
};

inline constexpr std::array<PadRow, 8> kPads = {{
    {1, 'Q', '1', widgets::pad1},
    {2, 'W', '2', widgets::pad2},
    {3, 'E', '3', widgets::pad3},
    {4, 'R', '4', widgets::pad4},
    {5, 'A', '5', widgets::pad5},
    {6, 'S', '6', widgets::pad6},
    {7, 'D', '7', widgets::pad7},
    {8, 'F', '8', widgets::pad8},
}};

}  // namespace tavelio
