// The window under Wine, in the test program's own process: made at the
// system's resolution, then told by Windows that its monitor's DPI changed
// (WM_DPICHANGED, as a move to a monitor of another DPI sends), it lays
// itself out again at each scale, moves where Windows suggests and keeps
// the layout's rules. Needs a display and the Windows package's Tcl and Tk
// (TAVELIO_WINDOWS_DIST); the Linux side runs it at each LogPixels setting.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/screen_dpi.h"
#include "app/tavelio_app.h"
#include "app/window_scale.h"
#include "platform/environment.h"
#include "platform/path_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_layout.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;

class WindowsWindowLayout : public ::testing::Test {
 protected:
  WindowsWindowLayout() {
    const auto dist = environment_variable("TAVELIO_WINDOWS_DIST");
    if (!dist) throw std::runtime_error("TAVELIO_WINDOWS_DIST names no Windows package");
    fs::copy_file(path_from_utf8(*dist) / "icon.ico", dir / "icon.ico");
    app = std::make_unique<TavelioApp>(WorkFiles{dir.path()});
    app->tk().eval("update");
  }

  // What Windows sends the window's frame when it moves to a monitor of
  // `dpi`, with the place it suggests for it.
  void move_to_monitor_of(int dpi, int x, int y) {
    const HWND frame = reinterpret_cast<HWND>(std::strtoull(app->tk().call({"wm", "frame", "."}).c_str(), nullptr, 0));
    const WindowScale scale = WindowScale::for_dpi(dpi);
    RECT suggested = {x, y, x + scale.px(600), y + scale.px(500)};
    SendMessageW(frame, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    app->tk().eval("update");
  }

  test::TempDir dir;
  std::unique_ptr<TavelioApp> app;
};

TEST_F(WindowsWindowLayout, KeepsItsRulesAtEveryScaleItIsMovedTo) {
  const int system_dpi = static_cast<int>(std::lround(screen_dpi(app->tk())));
  {
    SCOPED_TRACE(std::string("made at ").append(std::to_string(system_dpi)));
    const WindowScale scale = WindowScale::for_dpi(system_dpi);
    test::expect_the_same_window_larger(*app, scale);
    test::expect_no_widget_covers_another(*app, scale);
    test::expect_every_text_fits(*app);
  }
  int font_at_96 = 0, x = 10;
  double previous = WindowScale::for_dpi(system_dpi).factor();
  for (const int dpi : {96, 120, 144, 192, system_dpi}) {
    SCOPED_TRACE(std::string("moved to ").append(std::to_string(dpi)));
    move_to_monitor_of(dpi, x += 20, 30);
    const WindowScale scale = WindowScale::for_dpi(dpi);
    if (dpi == 96 && font_at_96 == 0) font_at_96 = test::pixels_at_96_dpi(app->tk(), "TkDefaultFont");
    test::expect_the_same_window_larger(*app, scale);
    test::expect_text_grown_by_the_scale(*app, scale, font_at_96);
    test::expect_no_widget_covers_another(*app, scale);
    test::expect_every_text_fits(*app);
    // Where Windows suggests, when the resolution is another.
    const std::string geometry = app->tk().call({"wm", "geometry", "."});
    if (scale.factor() != previous) {
      EXPECT_TRUE(geometry.ends_with(std::string("+").append(std::to_string(x)).append("+30"))) << geometry;
    }
    previous = scale.factor();
  }
}

}  // namespace
}  // namespace tavelio
