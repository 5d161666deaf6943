#include "platform/pending_launches.h"

#include <condition_variable>
#include <mutex>

namespace tavelio {
namespace {

// Never destroyed: a launching or reaping thread may still run while the
// process ends.
struct Pending {
  std::mutex mutex;
  std::condition_variable none_left;
  int count = 0;
};
Pending& pending() {
  static auto* p = new Pending;
  return *p;
}

}  // namespace

void launch_started() {
  Pending& p = pending();
  std::lock_guard lock(p.mutex);
  ++p.count;
}

void launch_finished() {
  Pending& p = pending();
  std::lock_guard lock(p.mutex);
  if (--p.count == 0) p.none_left.notify_all();
}

void wait_for_launchers() {
  Pending& p = pending();
  std::unique_lock lock(p.mutex);
  p.none_left.wait(lock, [&p] { return p.count == 0; });
}

}  // namespace tavelio
