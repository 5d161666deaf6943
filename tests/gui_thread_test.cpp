#include "app/gui_thread.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include "app/tk_interp.h"

namespace tavelio {
namespace {

// An event of somebody else's in the same queue.
struct ForeignEvent {
  Tcl_Event header;
  bool* ran;
};

int run_foreign(Tcl_Event* header, int) {
  *reinterpret_cast<ForeignEvent*>(header)->ran = true;
  return 1;
}

void queue_foreign(bool* ran) {
  auto* event = reinterpret_cast<ForeignEvent*>(Tcl_Alloc(sizeof(ForeignEvent)));
  event->header.proc = run_foreign;
  event->header.nextPtr = nullptr;
  event->ran = ran;
  Tcl_QueueEvent(&event->header, TCL_QUEUE_TAIL);
}

TEST(GuiThread, CloseDropsOnlyItsOwnWorkAndRunsNothing) {
  TkInterp tk("tavelio-test");
  GuiThread gui;
  bool foreign_ran = false;
  int own_runs = 0;
  gui.post([&] { ++own_runs; });
  queue_foreign(&foreign_ran);
  gui.post([&] { ++own_runs; });

  gui.close();
  EXPECT_FALSE(foreign_ran) << "close() must not run other events";
  tk.eval("update");
  EXPECT_TRUE(foreign_ran) << "the other event stays queued for the event loop";
  EXPECT_EQ(own_runs, 0);
}

TEST(GuiThread, WorkThatThrowsAnythingLeavesTheLoopRunning) {
  TkInterp tk("tavelio-test");
  GuiThread gui;
  bool later_ran = false;
  gui.post([] { throw 42; });
  gui.post([] { throw std::runtime_error("posted failure"); });
  gui.post([&] { later_ran = true; });
  tk.eval("update");
  EXPECT_TRUE(later_ran);
  gui.close();
}

}  // namespace
}  // namespace tavelio
