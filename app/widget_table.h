// The main window's widgets as one table: what each is, its text, its
// command, its size and its place. One loop makes them and one places them
// (TavelioApp), in the manner of Tk's own option tables; the units behind
// the widgets (auto mode, the mode switches, the sound pads) own their
// commands and variables, not their widgets. Places and pixel sizes are
// those of a 96-dpi screen; the window multiplies them by its scale
// (window_scale.h).
#pragma once

#include <cstddef>
#include <string_view>

#include "app/pad_table.h"
#include "app/widget_names.h"

namespace tavelio {

enum class WidgetKind {
  button,       // -width/-height in characters and lines (0: as the text needs)
  radiobutton,  // of `variable`, with `value`
  checkbutton,  // of `variable`, in `state` ("disabled" until it can be used)
  label,
  entry,        // -width in characters
  pad,          // a sound pad: a button in the message pane's colours
};

struct WidgetRow {
  const char* path;
  WidgetKind kind;
  const char* text;
  const char* command;
  const char* variable;
  const char* value;
  const char* state;
  int width, height;
  int x, y;
};

// In the order Tk makes the widgets, which is the order Tab moves the focus
// in: the auto-mode box first, the pads last.
inline constexpr WidgetRow kWidgetTable[] = {
    // path            kind                      text                 command                       variable              value    state       width height x    y
    {widgets::check_box1, WidgetKind::checkbutton, "自動変換・自動再生", "swich_dog",                  widgets::check_dog_value,  nullptr, "disabled", 0, 0,  421, 95},
    {widgets::button1,    WidgetKind::button,      "変換 (c)",           "check_btn1; replace2hangul", nullptr,             nullptr, nullptr,    8, 3,  10,  10},
    {widgets::button2,    WidgetKind::button,      "再生 (v)",           "play_sound",                 nullptr,             nullptr, nullptr,    8, 3,  83,  10},
    {widgets::button3,    WidgetKind::button,      "ファイル\n選択",     "choose_File",                nullptr,             nullptr, nullptr,    8, 3,  325, 10},
    {widgets::box_s,      WidgetKind::entry,       "",                   nullptr,                      nullptr,             nullptr, nullptr,    27, 0, 155, 12},
    {widgets::button6,    WidgetKind::button,      "保存先を開く",       "open_folder",                nullptr,             nullptr, nullptr,    22, 0, 155, 40},
    {widgets::label1,     WidgetKind::label,       "音声選択",           nullptr,                      nullptr,             nullptr, nullptr,    0, 0,  425, 5},
    // The three voices side by side in their group, 11 pixels apart, the
    // first in line with the check boxes below (男 and 女 stood at 441 and
    // 520 while there were two: "端末" would not fit after them).
    {widgets::r_button4,  WidgetKind::radiobutton, "男",                 "set_radio_btn",              widgets::var,              "0",     nullptr,    0, 0,  421, 32},
    {widgets::r_button5,  WidgetKind::radiobutton, "女",                 "set_radio_btn",              widgets::var,              "1",     nullptr,    0, 0,  473, 32},
    {widgets::r_button6,  WidgetKind::radiobutton, "端末",               "set_radio_btn",              widgets::var,              "2",     nullptr,    0, 0,  525, 32},
    {widgets::label2,     WidgetKind::label,       "モード切替",         nullptr,                      nullptr,             nullptr, nullptr,    0, 0,  425, 75},
    {widgets::check_box2, WidgetKind::checkbutton, "差分のみ変換",       "swich_diff",                 widgets::check_diff_value, nullptr, "active",   0, 0,  421, 120},
    {widgets::check_box3, WidgetKind::checkbutton, "常に前面に表示",     "swich_top",                  widgets::always_top_value, nullptr, "active",   0, 0,  421, 145},
    {widgets::label3,     WidgetKind::label,       "パッド",             nullptr,                      nullptr,             nullptr, nullptr,    0, 0,  425, 180},
    // The pads, two by two: the number, and the key that plays the pad.
    {widgets::pad1,       WidgetKind::pad,         "1\n(q)",             "pad_on 1",                   nullptr,             nullptr, nullptr,    7, 3,  431, 210},
    {widgets::pad2,       WidgetKind::pad,         "2\n(w)",             "pad_on 2",                   nullptr,             nullptr, nullptr,    7, 3,  510, 210},
    {widgets::pad3,       WidgetKind::pad,         "3\n(e)",             "pad_on 3",                   nullptr,             nullptr, nullptr,    7, 3,  431, 280},
    {widgets::pad4,       WidgetKind::pad,         "4\n(r)",             "pad_on 4",                   nullptr,             nullptr, nullptr,    7, 3,  510, 280},
    {widgets::pad5,       WidgetKind::pad,         "5\n(a)",             "pad_on 5",                   nullptr,             nullptr, nullptr,    7, 3,  431, 350},
    {widgets::pad6,       WidgetKind::pad,         "6\n(s)",             "pad_on 6",                   nullptr,             nullptr, nullptr,    7, 3,  510, 350},
    {widgets::pad7,       WidgetKind::pad,         "7\n(d)",             "pad_on 7",                   nullptr,             nullptr, nullptr,    7, 3,  431, 420},
    {widgets::pad8,       WidgetKind::pad,         "8\n(f)",             "pad_on 8",                   nullptr,             nullptr, nullptr,    7, 3,  510, 420},
};

// A row of the table by its widget's path; a path not in the table does not
// compile where the row is looked up at compile time.
constexpr const WidgetRow& widget_row(std::string_view path) {
  for (const WidgetRow& row : kWidgetTable)
    if (row.path == path) return row;
  throw "no such widget in the table";
}

// Each pad of the pad table has its row, and the row shows the pad's number
// and the key that plays it and calls `pad_on` with the number.
constexpr bool pad_rows_match_the_pad_table() {
  std::size_t rows = 0;
  for (const WidgetRow& row : kWidgetTable) rows += row.kind == WidgetKind::pad ? 1 : 0;
  if (rows != kPads.size()) return false;
  for (const PadRow& pad : kPads) {
    const WidgetRow& row = widget_row(pad.path);
    const char number = static_cast<char>('0' + pad.number), play = static_cast<char>(pad.play_key - 'A' + 'a');
    const char text[] = {number, '\n', '(', play, ')', '\0'};
    const char command[] = {'p', 'a', 'd', '_', 'o', 'n', ' ', number, '\0'};
    if (row.kind != WidgetKind::pad || std::string_view(row.text) != text || std::string_view(row.command) != command)
      return false;
  }
  return true;
}
static_assert(pad_rows_match_the_pad_table(), "the pads' rows and the pad table disagree");

// The window's size, the right-hand canvas and its three group frames, and
// the message pane, in the same 96-dpi pixels.
inline constexpr int kWindowWidth = 600, kWindowHeight = 500;
inline constexpr int kCanvasX = 400, kCanvasWidth = 200;
struct Rectangle {
  int x1, y1, x2, y2;
};
inline constexpr Rectangle kGroupFrames[] = {{15, 15, 185, 70}, {15, 85, 185, 175}, {15, 190, 185, 485}};
inline constexpr int kPaneX = 5, kPaneY = 70, kPaneWidth = 395, kPaneHeight = 500, kPaneTextHeight = 425;

}  // namespace tavelio
