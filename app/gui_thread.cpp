#include "app/gui_thread.h"

#include <tcl.h>

#include <cstdio>
#include <memory>

#include "app/tk_library.h"

namespace tavelio {

struct GuiThread::Event {
  Tcl_Event header;  // first, as Tcl expects
  GuiThread* owner;
  std::function<void()>* work;
};

GuiThread::GuiThread() : thread_id_(Tcl_GetCurrentThread()) {}

GuiThread::~GuiThread() { close(); }

void GuiThread::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  auto* event = static_cast<Event*>(static_cast<void*>(Tcl_Alloc(sizeof(Event))));
  event->header.proc = &GuiThread::run_event;
  event->header.nextPtr = nullptr;
  event->owner = this;
  event->work = new std::function<void()>(std::move(work));
  const auto id = static_cast<Tcl_ThreadId>(thread_id_);
  Tcl_ThreadQueueEvent(id, &event->header, TCL_QUEUE_TAIL);
  Tcl_ThreadAlert(id);
}

int GuiThread::run_event(Tcl_Event* header, int) {
  auto* event = reinterpret_cast<Event*>(header);
  std::unique_ptr<std::function<void()>> work(event->work);
  GuiThread* owner = event->owner;
  bool run = false;
  {
    std::lock_guard lock(owner->mutex_);
    run = !owner->closed_;
  }
  if (run) {
    // Nothing may unwind into Tcl's event loop.
    try {
      (*work)();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "posted work failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "posted work failed with an exception of unknown type\n");
    }
  }
  return 1;  // handled: Tcl frees the event
}

void GuiThread::release_thread_data() {
  if (tcl_loaded()) Tcl_FinalizeThread();  // a command-line job never opened Tcl
}

int GuiThread::discard_own_event(Tcl_Event* header, void* owner) {
  if (header->proc != &GuiThread::run_event) return 0;  // another's event: it stays queued
  auto* event = reinterpret_cast<Event*>(header);
  if (event->owner != owner) return 0;
  // Runs under Tcl's queue lock, which post() takes under mutex_: taking
  // mutex_ here would invert that order. close() has set closed_ already.
  delete event->work;
  return 1;  // Tcl frees the event
}

void GuiThread::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  // Only our own events leave the queue; whatever else is queued (Tk's own
  // events, other posters') is left for the event loop.
  Tcl_DeleteEvents(&GuiThread::discard_own_event, this);
}

}  // namespace tavelio
