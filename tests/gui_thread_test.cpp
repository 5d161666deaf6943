/*
 * Runs GuiThread against a real Tcl event queue. Work goes in through post(), from the GUI thread
 * or from others, and runs when the test evaluates "update". Each test builds the TkInterp first
 * and calls close() while it is still alive.
 */
#include "app/gui_thread.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <thread>
#include <vector>

#include "app/tk_interp.h"

namespace tavelio {
namespace {

// An event of somebody else's in the same queue.
struct ForeignEvent {
  // Must stay the first member: Tcl hands back a pointer to the header, and run_foreign casts it
  // to the whole event.
  Tcl_Event header;
  bool* ran;
};

int run_foreign(Tcl_Event* header, int) {
  *reinterpret_cast<ForeignEvent*>(header)->ran = true;
  // 1 tells Tcl the event is done, and Tcl then frees it, which is why queue_foreign takes the
  // memory from Tcl_Alloc.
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

TEST(GuiThread, WorkFromOtherThreadsRunsOnTheGuiThreadInPostedOrder) {
  TkInterp tk("tavelio-test");
  GuiThread gui;
  const auto gui_id = std::this_thread::get_id();
  std::vector<int> seen;  // touched on the GUI thread only
  bool all_on_gui = true;
  std::vector<std::thread> posters;
  for (int t = 0; t < 3; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i)
        gui.post([&, t, i] {
          all_on_gui = all_on_gui && std::this_thread::get_id() == gui_id;
          seen.push_back(t * 1000 + i);
        });
    });
  // Nothing runs the event loop until the joins are over, so a post() that waited for its work
  // would hang here.
  for (auto& p : posters) p.join();
  tk.eval("update");
  ASSERT_EQ(seen.size(), 300u);
  EXPECT_TRUE(all_on_gui);
  // Order is checked for each poster, not between them: 2042 is post 42 of t = 2, compared only
  // with other values of that thread.
  for (int t = 0; t < 3; ++t) {
    int last = -1;
    for (int v : seen)
      if (v / 1000 == t) {
        EXPECT_GT(v % 1000, last);
        last = v % 1000;
      }
  }
  gui.close();
  gui.post([&] { seen.clear(); });  // dropped after close
  tk.eval("update");
  EXPECT_EQ(seen.size(), 300u);
}

}  // namespace
}  // namespace tavelio
