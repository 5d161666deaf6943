// Waiting in tests: every wait has a deadline, so that an event that never
// comes fails its test with a message instead of hanging until ctest's
// time-out.
#pragma once

#include <chrono>
#include <thread>

namespace tavelio::test {

// Polls `condition` until it holds or `limit` has passed; returns whether
// it held. Every few milliseconds, or `every` for a condition that costs a
// round trip to another process (a Tk send, a Python run).
template <class Condition>
bool wait_until(Condition condition, std::chrono::milliseconds limit = std::chrono::minutes(1),
                std::chrono::milliseconds every = std::chrono::milliseconds(2)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(every);
  }
  return true;
}

}  // namespace tavelio::test
