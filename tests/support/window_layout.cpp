/*
 * Measures the running window by sending Tcl scripts to its own interpreter, and holds the answers
 * against the widget table and the scale. box() turns a widget's path into a rectangle on which
 * overlap() and inside() decide; group_frame() builds the same kind of rectangle from constants,
 * so that drawn outlines and live widgets can be compared. The checks are EXPECTs, so one
 * misplaced widget does not hide the next. Tk must have laid the window out before, since winfo
 * tells the geometry as it stands at the call.
 */
#include "tests/support/window_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/widget_names.h"
#include "app/widget_table.h"

namespace tavelio::test {
namespace {

namespace w = widgets;

// The comparisons are strict because x2 and y2 are exclusive: boxes spanning 0 to 10 and 10 to 20
// touch without overlapping.
bool overlap(const Box& a, const Box& b) { return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2; }

bool inside(const Box& inner, const Box& outer) {
  return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// std::stoi throws when the answer does not begin with a number, which ends the test instead of
// yielding a false 0.
int number(TavelioApp& app, const std::string& script) { return std::stoi(app.tk().eval(script)); }

Box box(TavelioApp& app, const std::string& path) {
  // Tk gives x and y relative to the parent, so boxes compare only between widgets of the same
  // parent.
  const int x = number(app, "winfo x " + path), y = number(app, "winfo y " + path);
  return {path, x, y, x + number(app, "winfo width " + path), y + number(app, "winfo height " + path)};
}

// A group frame of the canvas (widget_table.h) in window coordinates, its
// outline's last pixel included.
Box group_frame(const WindowScale& scale, const char* name, const Rectangle& r) {
  // The 1 is added before scaling: at twice the size, an outline ending at pixel 10 ends at 22,
  // not at 21.
  return {name, scale.px(kCanvasX + r.x1), scale.px(r.y1), scale.px(kCanvasX + r.x2 + 1), scale.px(r.y2 + 1)};
}

void expect_apart(const std::vector<Box>& boxes) {
  // Starting j after i takes each pair once and never a box with itself; six boxes make 15
  // comparisons.
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(overlap(boxes[i], boxes[j])) << boxes[i] << " and " << boxes[j];
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << b.path << " (" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}

int pixels_at_96_dpi(TkInterp& tk, const std::string& font) {
  const int size = std::stoi(tk.call({"font", "configure", font, "-size"}));
  // Tk stores pixels as a negative size and points as a positive one. Adding 36, half of 72,
  // rounds to the nearest pixel: 11 points give (1056 + 36) / 72 = 15.
  return size < 0 ? -size : (size * 96 + 36) / 72;
}

void expect_the_same_window_larger(TavelioApp& app, const WindowScale& scale) {
  EXPECT_EQ(number(app, "winfo width ."), scale.px(kWindowWidth));
  EXPECT_EQ(number(app, "winfo height ."), scale.px(kWindowHeight));
  for (const WidgetRow& row : kWidgetTable) {
    EXPECT_EQ(box(app, row.path).x1, scale.px(row.x)) << row.path;
    EXPECT_EQ(box(app, row.path).y1, scale.px(row.y)) << row.path;
  }
  EXPECT_EQ(box(app, w::canvas).x1, scale.px(kCanvasX));
}

void expect_text_grown_by_the_scale(TavelioApp& app, const WindowScale& scale, int font_at_96) {
  if (scale.factor() == 1.0) {
    EXPECT_EQ(pixels_at_96_dpi(app.tk(), "TkDefaultFont"), font_at_96);
  } else {
    // The minus sign expects a size set in pixels; one left in points would turn negative here and
    // fail the next check.
    const int font = -number(app, "font configure TkDefaultFont -size");
    EXPECT_GT(font, font_at_96);
    EXPECT_LE(font, scale.px(font_at_96));
  }
}

void expect_no_widget_covers_another(TavelioApp& app, const WindowScale& scale) {
  const std::vector<Box> left = {box(app, w::button1), box(app, w::button2), box(app, w::button3),
                                 box(app, w::box_s),   box(app, w::button6), box(app, w::frame)};
  // The canvas begins at kCanvasX, so a right edge equal to it is still clear of the canvas.
  for (const Box& b : left) EXPECT_LE(b.x2, scale.px(kCanvasX)) << b;
  expect_apart(left);

  const Box voices = group_frame(scale, "voices", kGroupFrames[0]), modes = group_frame(scale, "modes", kGroupFrames[1]),
            pads = group_frame(scale, "pads", kGroupFrames[2]);
  for (const char* path : {w::r_button4, w::r_button5, w::r_button6})
    EXPECT_TRUE(inside(box(app, path), voices)) << box(app, path);
  for (const char* path : {w::check_box1, w::check_box2, w::check_box3})
    EXPECT_TRUE(inside(box(app, path), modes)) << box(app, path);
  std::vector<Box> pad_boxes;
  for (const WidgetRow& row : kWidgetTable)
    if (row.kind == WidgetKind::pad) pad_boxes.push_back(box(app, row.path));
  for (const Box& pad : pad_boxes) EXPECT_TRUE(inside(pad, pads)) << pad;
  expect_apart(pad_boxes);
  // These six are compared across their two groups as well, not only within each.
  expect_apart({box(app, w::r_button4), box(app, w::r_button5), box(app, w::r_button6), box(app, w::check_box1),
                box(app, w::check_box2), box(app, w::check_box3)});
}

void expect_every_text_fits(TavelioApp& app) {
  const auto tcl = [&](const std::string& script) { return app.tk().eval(script); };
  for (const WidgetRow& row : kWidgetTable) {
    if (row.kind == WidgetKind::entry) continue;  // the path field: fit_path_field() sees to it
    const std::string path = row.path;
    // Room for the text: the widget less its border, focus ring and padding
    // (and a check box's or radio button's indicator, which its requested
    // width already holds beside the text).
    const std::string font = tcl(path + " cget -font");
    // Border, focus ring and padding stand on both sides, hence the doubling: 2, 1 and 4 pixels
    // take 14. The padding goes through winfo pixels because Tk may hold it as a distance with a
    // unit.
    const int frame = 2 * (number(app, path + " cget -borderwidth") + number(app, path + " cget -highlightthickness") +
                           number(app, "winfo pixels " + path + " [" + path + " cget -padx]"));
    const int width = number(app, "winfo width " + path), height = number(app, "winfo height " + path);
    const int needed = number(app, "winfo reqwidth " + path), needed_height = number(app, "winfo reqheight " + path);
    int widest = 0, lines = 0;
    // lindex past the end gives an empty string, so a one-line text leaves the second item empty
    // and counts as one line.
    for (const std::string& line : {tcl("lindex [split [" + path + " cget -text] \\n] 0"),
                                    tcl("lindex [split [" + path + " cget -text] \\n] 1")}) {
      if (line.empty()) continue;
      ++lines;
      // The braces keep a font description or text with spaces as one Tcl argument.
      widest = std::max(widest, number(app, "font measure {" + font + "} {" + line + "}"));
    }
    EXPECT_LE(widest, width - frame) << path;
    EXPECT_LE(needed, width) << path;
    EXPECT_LE(needed_height, height) << path;
    EXPECT_LE(lines * number(app, "font metrics {" + font + "} -linespace"), height) << path;
  }
}

}  // namespace tavelio::test
