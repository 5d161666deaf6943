// The window as drawn: with the fonts it is laid out with, no widget covers
// another and every text fits its widget, on screens of 96, 120, 144 and 192
// dots per inch (each an X server of the test's own), set either as the X
// server's resolution or as desktops set it (the server at 96 dpi, Xft.dpi in
// the resource database), where the window is the same, larger; and the same
// when a window made on a screen of another resolution is laid out again for
// this one, as a move between monitors on Windows does.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/tavelio_app.h"
#include "app/window_scale.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_layout.h"
#include "tests/support/xvfb_server.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;

using test::DpiSetting;

struct Screen {
  int dpi;
  int made_at;  // the resolution the window was made at, then moved from
  DpiSetting setting = DpiSetting::server;
};

std::ostream& operator<<(std::ostream& os, const Screen& s) {
  return os << s.dpi << " dpi" << (s.setting == DpiSetting::xft_resource ? " by Xft.dpi" : "") << ", made at "
            << s.made_at;
}

class LayoutTest : public ::testing::TestWithParam<Screen> {
 protected:
  LayoutTest() {
    fs::copy_file(fs::path(TAVELIO_SOURCE_DIR) / "icon.ico", dir / "icon.ico");
    app = std::make_unique<TavelioApp>(WorkFiles{dir.path()});
    if (GetParam().made_at != GetParam().dpi) app->use_scale(scale);
    tcl("update");
  }
  std::string tcl(const std::string& script) { return app->tk().eval(script); }

  test::ScopedEnv display{"DISPLAY", test::xvfb_display(GetParam().made_at, GetParam().setting)};
  test::TempDir dir;
  const WindowScale scale = WindowScale::for_dpi(GetParam().dpi);
  std::unique_ptr<TavelioApp> app;
};

INSTANTIATE_TEST_SUITE_P(Dpi, LayoutTest,
                         ::testing::Values(Screen{96, 96}, Screen{120, 120}, Screen{144, 144}, Screen{192, 192},
                                           Screen{96, 192}, Screen{144, 96}, Screen{192, 96},
                                           Screen{120, 120, DpiSetting::xft_resource},
                                           Screen{144, 144, DpiSetting::xft_resource},
                                           Screen{192, 192, DpiSetting::xft_resource}),
                         [](const auto& info) {
                           const Screen& s = info.param;
                           return std::to_string(s.dpi) + (s.made_at == s.dpi ? "" : "_from_" + std::to_string(s.made_at)) +
                                  (s.setting == DpiSetting::xft_resource ? "_xft" : "");
                         });

TEST_P(LayoutTest, TheWindowIsTheSameLarger) {
  test::expect_the_same_window_larger(*app, scale);
  test::expect_text_grown_by_the_scale(*app, scale, 12);
}

TEST_P(LayoutTest, NoWidgetCoversAnotherAndTheGroupsHoldTheirWidgets) { test::expect_no_widget_covers_another(*app, scale); }

TEST_P(LayoutTest, EveryTextFitsItsWidget) { test::expect_every_text_fits(*app); }

TEST_P(LayoutTest, JapaneseTextUsesAJapaneseFace) {
  for (const char* font : {"TkDefaultFont", "TkTextFont", "TkFixedFont"})
    EXPECT_NE(tcl(std::string("font actual ") + font + " -family").find("CJK JP"), std::string::npos) << font;
}

}  // namespace
}  // namespace tavelio
