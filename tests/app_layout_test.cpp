// The window as drawn: with the fonts it is laid out with, no widget covers
// another and every text fits its widget, on screens of 96, 120, 144 and 192
// dots per inch (each an X server of the test's own), where the window is the
// same, larger.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/tavelio_app.h"
#include "app/widget_names.h"
#include "app/window_scale.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_server.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
namespace w = widgets;

struct Box {
  std::string path;
  int x1, y1, x2, y2;  // x2, y2 exclusive
};

bool overlap(const Box& a, const Box& b) { return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2; }

bool inside(const Box& inner, const Box& outer) {
  return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << b.path << " (" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}

class LayoutTest : public ::testing::TestWithParam<int> {
 protected:
  LayoutTest() {
    fs::copy_file(fs::path(TAVELIO_SOURCE_DIR) / "icon.ico", dir / "icon.ico");
    app = std::make_unique<TavelioApp>(WorkFiles{dir.path()});
    tcl("update");
  }
  // A length of the 96-dpi layout on this screen.
  int scaled(int pixels) const { return WindowScale::for_dpi(GetParam()).px(pixels); }
  Box scaled(const char* name, int x1, int y1, int x2, int y2) const {
    return {name, scaled(x1), scaled(y1), scaled(x2), scaled(y2)};
  }
  std::string tcl(const std::string& script) { return app->tk().eval(script); }
  int number(const std::string& script) { return std::stoi(tcl(script)); }
  Box box(const std::string& path) {
    const int x = number("winfo x " + path), y = number("winfo y " + path);
    return {path, x, y, x + number("winfo width " + path), y + number("winfo height " + path)};
  }

  test::ScopedEnv display{"DISPLAY", test::xvfb_display(GetParam())};
  test::TempDir dir;
  std::unique_ptr<TavelioApp> app;
};

INSTANTIATE_TEST_SUITE_P(Dpi, LayoutTest, ::testing::Values(96, 120, 144, 192));

TEST_P(LayoutTest, TheWindowIsTheSameLarger) {
  EXPECT_EQ(tcl("winfo width ."), std::to_string(scaled(600)));
  EXPECT_EQ(tcl("winfo height ."), std::to_string(scaled(500)));
  // Text grows with the window, by the scale at most.
  const int font = -std::stoi(tcl("font configure TkDefaultFont -size"));
  EXPECT_LE(font, scaled(12));
  if (GetParam() == 96) {
    EXPECT_EQ(font, 12);
  } else {
    EXPECT_GT(font, 12);
  }
  EXPECT_EQ(box(w::button1).x1, scaled(10));
  EXPECT_EQ(box(".pad8").y1, scaled(420));
}

TEST_P(LayoutTest, NoWidgetCoversAnotherAndTheGroupsHoldTheirWidgets) {
  const std::vector<Box> left = {box(w::button1), box(w::button2), box(w::button3), box(w::box_s), box(w::button6),
                                 box(w::frame)};
  for (std::size_t i = 0; i < left.size(); ++i) {
    EXPECT_LE(left[i].x2, scaled(400)) << left[i];
    for (std::size_t j = i + 1; j < left.size(); ++j) EXPECT_FALSE(overlap(left[i], left[j])) << left[i] << " and " << left[j];
  }

  // The canvas's rectangles, in window coordinates.
  const Box voices = scaled("voices", 415, 15, 586, 71), modes = scaled("modes", 415, 85, 586, 176),
            pads = scaled("pads", 415, 190, 586, 486);
  for (const char* path : {w::r_button4, w::r_button5}) EXPECT_TRUE(inside(box(path), voices)) << box(path);
  for (const char* path : {w::check_box1, w::check_box2, w::check_box3}) EXPECT_TRUE(inside(box(path), modes)) << box(path);
  std::vector<Box> pad_boxes;
  for (int n = 1; n <= 8; ++n) pad_boxes.push_back(box(".pad" + std::to_string(n)));
  for (std::size_t i = 0; i < pad_boxes.size(); ++i) {
    EXPECT_TRUE(inside(pad_boxes[i], pads)) << pad_boxes[i];
    for (std::size_t j = i + 1; j < pad_boxes.size(); ++j)
      EXPECT_FALSE(overlap(pad_boxes[i], pad_boxes[j])) << pad_boxes[i] << " and " << pad_boxes[j];
  }
  const std::vector<Box> right = {box(w::r_button4), box(w::r_button5), box(w::check_box1), box(w::check_box2),
                                  box(w::check_box3)};
  for (std::size_t i = 0; i < right.size(); ++i)
    for (std::size_t j = i + 1; j < right.size(); ++j) EXPECT_FALSE(overlap(right[i], right[j])) << right[i] << " and " << right[j];
}

TEST_P(LayoutTest, EveryTextFitsItsWidget) {
  std::vector<std::string> paths = {w::button1, w::button2, w::button3, w::button6, w::r_button4, w::r_button5,
                                    w::check_box1, w::check_box2, w::check_box3, w::label1, w::label2, w::label3};
  for (int n = 1; n <= 8; ++n) paths.push_back(".pad" + std::to_string(n));
  for (const std::string& path : paths) {
    // Room for the text: the widget less its border, focus ring and padding
    // (and a check box's or radio button's indicator, which its requested
    // width already holds beside the text).
    const std::string font = tcl(path + " cget -font");
    const int frame = 2 * (number(path + " cget -borderwidth") + number(path + " cget -highlightthickness") +
                           number("winfo pixels " + path + " [" + path + " cget -padx]"));
    const int width = number("winfo width " + path), height = number("winfo height " + path);
    const int needed = number("winfo reqwidth " + path);
    int widest = 0, lines = 0;
    for (const std::string& line : {tcl("lindex [split [" + path + " cget -text] \\n] 0"),
                                    tcl("lindex [split [" + path + " cget -text] \\n] 1")}) {
      if (line.empty()) continue;
      ++lines;
      widest = std::max(widest, number("font measure {" + font + "} {" + line + "}"));
    }
    EXPECT_LE(widest, width - frame) << path;
    EXPECT_LE(needed, width) << path;
    EXPECT_LE(lines * number("font metrics {" + font + "} -linespace"), height) << path;
  }
}

TEST_P(LayoutTest, JapaneseTextUsesAJapaneseFace) {
  for (const char* font : {"TkDefaultFont", "TkTextFont", "TkFixedFont"})
    EXPECT_NE(tcl(std::string("font actual ") + font + " -family").find("CJK JP"), std::string::npos) << font;
}

}  // namespace
}  // namespace tavelio
