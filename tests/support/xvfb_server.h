// An X server of the test's own (Xvfb) at a chosen resolution, for the
// window as a screen of that many dots per inch shows it.
#pragma once

#include <sys/types.h>

#include <string>

namespace tavelio::test {

// An X server started by start_xvfb.
struct XvfbProcess {
  pid_t pid = -1;
  std::string display;  // ":N", for $DISPLAY
};

// How a screen is made finer: by the X server's own resolution (`Xvfb
// -dpi`), or as GNOME, KDE and Xfce do it, with the server at 96 dpi and
// Xft.dpi in the resource database.
enum class DpiSetting { server, xft_resource };

// Starts Xvfb on a free display with a 1600 × 1200 screen (room for the
// window at twice its size) of `dpi` dots per inch, set as `setting` says
// (with -noreset, so that the resource database outlives the clients that
// come and go). It ends with the test program at the latest. Throws
// std::runtime_error when it does not start, or xrdb does not end, within
// 20 s.
XvfbProcess start_xvfb(int dpi = 96, DpiSetting setting = DpiSetting::server);

// The display name (":N", for $DISPLAY) of an Xvfb with a 1600 × 1200 screen
// of `dpi` dots per inch, set as `setting` says, started on a free display
// at the first call for that resolution and setting. It runs until the test program ends: Tk keeps its
// connection to a display after the interpreter is gone, and a server that
// went away before would end the program. Throws std::runtime_error when
// it does not start within 20 s.
const std::string& xvfb_display(int dpi, DpiSetting setting = DpiSetting::server);

}  // namespace tavelio::test
