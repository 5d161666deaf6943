#include "app/job_runner.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace tavelio {

JobRunner::~JobRunner() {
  if (!stop(stop_limit_)) {
    std::fprintf(stderr, "tavelio: a conversion job did not stop within %lld ms of being asked to; ending the program\n",
                 static_cast<long long>(stop_limit_.count()));
    std::abort();
  }
  if (thread_.joinable()) thread_.join();
}

void JobRunner::request(Trigger trigger) {
  std::unique_lock lock(mutex_);
  if (stopped_) return;
  if (running_) {
    (trigger == Trigger::play ? waiting_play_ : waiting_stop_) = true;
    return;
  }
  running_ = true;
  // The previous burst's thread has ended or is about to: it cleared
  // running_ as its last step.
  if (thread_.joinable()) thread_.join();
  // The first request goes to the new thread directly: one that comes
  // before the thread is under way waits for the next job.
  thread_ = std::thread(&JobRunner::run_jobs, this, trigger == Trigger::play, trigger == Trigger::stop);
}

void JobRunner::run_jobs(bool play, bool stop) {
  for (;;) {
    // Nothing may escape a thread's function: it would end the program.
    try {
      if (play && want_play_ && !want_play_()) play = false;
      if (play || stop) job_(play ? Trigger::play : Trigger::stop, stop_source_.get_token());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "conversion job failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "conversion job failed with an exception of unknown type\n");
    }
    std::unique_lock lock(mutex_);
    if (take_waiting(play, stop)) continue;
    lock.unlock();
    if (at_thread_end_) at_thread_end_();
    lock.lock();
    if (take_waiting(play, stop)) continue;  // came while the thread was ending
    running_ = false;
    idle_.notify_all();
    return;
  }
}

bool JobRunner::take_waiting(bool& play, bool& stop) {
  if (stopped_ || (!waiting_play_ && !waiting_stop_)) {
    waiting_play_ = waiting_stop_ = false;
    return false;
  }
  play = std::exchange(waiting_play_, false);
  stop = std::exchange(waiting_stop_, false);
  return true;
}

bool JobRunner::stop(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  stopped_ = true;
  waiting_play_ = waiting_stop_ = false;
  stop_source_.request_stop();
  const bool ended = idle_.wait_for(lock, limit, [this] { return !running_; });
  lock.unlock();
  if (ended && thread_.joinable()) thread_.join();
  return ended;
}

bool JobRunner::wait_idle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return !running_; });
}

}  // namespace tavelio
