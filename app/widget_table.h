// The main window's widgets as one table: what each is, its text, its
// command, its size and its place. One loop makes them and one places them
// (TavelioApp), in the manner of Tk's own option tables. Places and pixel
// sizes are those of a 96-dpi screen; the window multiplies them by its
// scale (window_scale.h).
#pragma once

#include <string_view>

#include "app/widget_names.h"

namespace tavelio {

enum class WidgetKind {
  button,       // -width/-height in characters and lines (0: as the text needs)
  radiobutton,  // of `variable`, with `value`
  checkbutton,  // of `variable`
  label,
  entry,        // -width in characters
  placed_only,  // made by its own unit (the auto-mode box); only placed here
};

struct WidgetRow {
  const char* path;
  WidgetKind kind;
  const char* text;
  const char* command;
  const char* variable;
  const char* value;
  int width, height;
  int x, y;
};

namespace w = widgets;

inline constexpr WidgetRow kWidgetTable[] = {
    // path            kind                      text              command                       variable              value width height x    y
    {w::button1,    WidgetKind::button,      "変換 (c)",       "check_btn1; replace2hangul", nullptr,             nullptr, 8, 3,  10,  10},
    {w::button2,    WidgetKind::button,      "再生 (v)",       "play_sound",                 nullptr,             nullptr, 8, 3,  83,  10},
    {w::button3,    WidgetKind::button,      "ファイル\n選択", "choose_File",                nullptr,             nullptr, 8, 3,  325, 10},
    {w::box_s,      WidgetKind::entry,       "",               nullptr,                      nullptr,             nullptr, 27, 0, 155, 12},
    {w::button6,    WidgetKind::button,      "保存先を開く",   "open_folder",                nullptr,             nullptr, 22, 0, 155, 40},
    {w::label1,     WidgetKind::label,       "音声選択",       nullptr,                      nullptr,             nullptr, 0, 0,  425, 5},
    // The three voices side by side in their group, 11 pixels apart, the
    // first in line with the check boxes below (男 and 女 stood at 441 and
    // 520 while there were two: "端末" would not fit after them).
    {w::r_button4,  WidgetKind::radiobutton, "男",             "set_radio_btn",              w::var,              "0",     0, 0,  421, 32},
    {w::r_button5,  WidgetKind::radiobutton, "女",             "set_radio_btn",              w::var,              "1",     0, 0,  473, 32},
    {w::r_button6,  WidgetKind::radiobutton, "端末",           "set_radio_btn",              w::var,              "2",     0, 0,  525, 32},
    {w::label2,     WidgetKind::label,       "モード切替",     nullptr,                      nullptr,             nullptr, 0, 0,  425, 75},
    {w::check_box1, WidgetKind::placed_only, "",               nullptr,                      nullptr,             nullptr, 0, 0,  421, 95},
    {w::check_box2, WidgetKind::checkbutton, "差分のみ変換",   "swich_diff",                 w::check_diff_value, nullptr, 0, 0,  421, 120},
    {w::check_box3, WidgetKind::checkbutton, "常に前面に表示", "swich_top",                  w::always_top_value, nullptr, 0, 0,  421, 145},
    {w::label3,     WidgetKind::label,       "パッド",         nullptr,                      nullptr,             nullptr, 0, 0,  425, 180},
};

// A row of the table by its widget's path; a path not in the table does not
// compile where the row is looked up at compile time.
constexpr const WidgetRow& widget_row(std::string_view path) {
  for (const WidgetRow& row : kWidgetTable)
    if (row.path == path) return row;
  throw "no such widget in the table";
}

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
