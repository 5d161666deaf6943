// The eight named colours of the main window.
#pragma once

#include <string_view>

namespace tavelio::colours {

inline constexpr std::string_view bg_btn = "#565a5d";      // buttons, labels, check boxes, canvas
inline constexpr std::string_view text_btn = "#eee5d9";    // their text; rectangle outlines
inline constexpr std::string_view bg_root = "#2f2f31";     // main window and frame
inline constexpr std::string_view text_box = "#7dc8ff";    // message pane and path field text
inline constexpr std::string_view bg_box = "#222220";      // pane, path field, pads; select colour
inline constexpr std::string_view pad_bg = "#7dc8ff";      // active background of the pads
inline constexpr std::string_view pad_active = "#d9be1c";  // a pad that played or was registered
inline constexpr std::string_view fg_normal = "#413e30";   // its text

}  // namespace tavelio::colours
