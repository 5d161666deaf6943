#include "app/job_runner.h"

#include <cstdio>
#include <exception>

namespace tavelio {

JobRunner::~JobRunner() {
  stop(std::chrono::hours(24));
  if (thread_.joinable()) thread_.join();
}

void JobRunner::request() {
  std::unique_lock lock(mutex_);
  if (stopped_) return;
  if (running_) {
    waiting_ = true;
    return;
  }
  running_ = true;
  // The previous burst's thread has ended or is about to: it cleared
  // running_ as its last step.
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread(&JobRunner::run_jobs, this);
}

void JobRunner::run_jobs() {
  for (;;) {
    try {
      job_();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "conversion job failed: %s\n", e.what());
    }
    std::lock_guard lock(mutex_);
    if (waiting_ && !stopped_) {
      waiting_ = false;
      continue;
    }
    running_ = false;
    idle_.notify_all();
    return;
  }
}

bool JobRunner::stop(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  stopped_ = true;
  waiting_ = false;
  const bool ended = idle_.wait_for(lock, limit, [this] { return !running_; });
  lock.unlock();
  if (ended && thread_.joinable()) thread_.join();
  return ended;
}

void JobRunner::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !running_; });
}

}  // namespace tavelio
