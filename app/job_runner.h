// Runs conversion jobs one at a time, each burst on a thread of its own.
//
// A request while a job runs is neither lost nor run in parallel: at most
// one request waits, and it starts when the running job ends (reading the
// shared state then, like any job). Any thread may request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tavelio {

class JobRunner {
 public:
  explicit JobRunner(std::function<void()> job) : job_(std::move(job)) {}
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;
  // Waits for the running job, if any (see stop()).
  ~JobRunner();

  void request();

  // Drops a waiting request and waits up to `limit` for the running job.
  // Returns false when it is still running; later requests are ignored.
  bool stop(std::chrono::milliseconds limit);

  // Waits until no job runs or waits; for tests and scripts.
  void wait_idle();

 private:
  void run_jobs();

  std::function<void()> job_;
  std::mutex mutex_;
  std::condition_variable idle_;
  bool running_ = false;
  bool waiting_ = false;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace tavelio
