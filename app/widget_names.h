// Tk path names of the main window's widgets, named as the program names
// the widgets themselves.
#pragma once

namespace tavelio::widgets {

inline constexpr const char* root = ".";
inline constexpr const char* canvas = ".canvas";
inline constexpr const char* frame = ".frame";
inline constexpr const char* box = ".frame.box";  // the message pane's text area
inline constexpr const char* box_scrollbar = ".frame.box_scrollbar";
inline constexpr const char* box_s = ".box_s";
inline constexpr const char* check_box1 = ".check_box1";
inline constexpr const char* check_box2 = ".check_box2";
inline constexpr const char* check_box3 = ".check_box3";
inline constexpr const char* button1 = ".button1";
inline constexpr const char* button2 = ".button2";
inline constexpr const char* button3 = ".button3";
inline constexpr const char* r_button4 = ".r_button4";
inline constexpr const char* r_button5 = ".r_button5";
// The third voice button, "端末" (the open-folder button is button6).
inline constexpr const char* r_button6 = ".r_button6";
inline constexpr const char* button6 = ".button6";
inline constexpr const char* label1 = ".label1";
inline constexpr const char* label2 = ".label2";
inline constexpr const char* label3 = ".label3";
// The sound pads, in the order of their numbers.
inline constexpr const char* pad1 = ".pad1";
inline constexpr const char* pad2 = ".pad2";
inline constexpr const char* pad3 = ".pad3";
inline constexpr const char* pad4 = ".pad4";
inline constexpr const char* pad5 = ".pad5";
inline constexpr const char* pad6 = ".pad6";
inline constexpr const char* pad7 = ".pad7";
inline constexpr const char* pad8 = ".pad8";

// The Tcl variables of the voice radio buttons and of the three check boxes.
inline constexpr const char* var = "var";
inline constexpr const char* check_dog_value = "check_dog_value";
inline constexpr const char* check_diff_value = "check_diff_value";
inline constexpr const char* always_top_value = "always_top_value";

}  // namespace tavelio::widgets
