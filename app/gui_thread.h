// Work posted to the GUI thread from any thread, carried out there in the
// order posted (Tcl_ThreadQueueEvent + Tcl_ThreadAlert).
#pragma once

#include <functional>
#include <mutex>

struct Tcl_Event;

namespace tavelio {

class GuiThread {
 public:
  // Must be made on the GUI thread, the one that runs the event loop.
  GuiThread();
  GuiThread(const GuiThread&) = delete;
  GuiThread& operator=(const GuiThread&) = delete;
  // Closes and throws away what is still queued.
  ~GuiThread();

  // Queues `work` for the GUI thread; any thread. After close(), dropped.
  void post(std::function<void()> work);

  // Frees what Tcl keeps for the calling thread (its allocator cache, its
  // thread data), about 16 KB that Tcl would otherwise keep for ever once a
  // thread has posted. For a thread other than the GUI thread, as its last
  // step.
  static void release_thread_data();

  // Stops taking work and discards what it queued, running none of it and
  // nothing else; GUI thread only. Call it before the interpreter the work
  // would touch goes away.
  void close();

 private:
  struct Event;
  static int run_event(::Tcl_Event* event, int flags);
  static int discard_own_event(::Tcl_Event* event, void* owner);

  void* thread_id_;  // Tcl_ThreadId
  std::mutex mutex_;
  bool closed_ = false;
};

}  // namespace tavelio
