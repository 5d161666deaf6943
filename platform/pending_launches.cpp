#include "platform/pending_launches.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>

#include "platform/path_text.h"

namespace tavelio {
namespace {

// Never destroyed: a launching or reaping thread may still run while the
// process ends.
struct Pending {
  std::mutex mutex;
  std::condition_variable none_left;
  int count = 0;
  // Held while the report runs, so that replacing it waits for that call.
  std::mutex report_mutex;
  LaunchFailureReport report;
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

bool wait_for_launchers(std::chrono::milliseconds limit) {
  Pending& p = pending();
  std::unique_lock lock(p.mutex);
  return p.none_left.wait_for(lock, limit, [&p] { return p.count == 0; });
}

void report_launch_failures(LaunchFailureReport report) {
  Pending& p = pending();
  std::lock_guard lock(p.report_mutex);
  p.report = std::move(report);
}

void launch_failed(const std::filesystem::path& path) {
  Pending& p = pending();
  std::lock_guard lock(p.report_mutex);
  if (!p.report) return;
  // A reaping thread has nothing above it to catch what escapes.
  try {
    p.report(path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavelio: the failure to open %s went unreported: %s\n", utf8_from_path(path).c_str(), e.what());
  }
}

}  // namespace tavelio
