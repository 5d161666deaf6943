// Runs conversion jobs one at a time, each burst on a thread of its own.
//
// Each request carries its trigger: "play" when auto mode asked for the job,
// "stop" when the convert button or key C did. A request while a job runs is
// neither lost nor run in parallel: requests merge into at most one waiting
// request, "play" winning, and it starts when the running job ends (reading
// the shared state then, like any job). The job receives the trigger of the
// request it serves and the runner's stop token, which stop() requests so
// that a job waiting (on the network, on another program's job) gives up.
// Any thread may request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

#include "convert/shared_state.h"

namespace tavelio {

class JobRunner {
 public:
  using Job = std::function<void(Trigger, std::stop_token)>;
  // Asked on the runner's thread just before a job starts for a waiting
  // "play" request: false drops that request (a "stop" request merged with
  // it still runs, with "stop"). Empty: every request is wanted.
  using WantPlay = std::function<bool()>;

  // How long the destructor waits for a running job to stop. A job stops
  // at once where it waits (the network, another program's job) and
  // between its steps, but not inside a step: the longest, KAKASI reading
  // the largest text a job takes (16 MiB), takes some 15 s on a loaded
  // machine. A job still running after four times that is stuck.
  static constexpr std::chrono::seconds kStopLimit{60};

  // `at_thread_end` runs on each job thread as its last step (to release
  // what a library keeps per thread).
  explicit JobRunner(Job job, WantPlay want_play = {}, std::function<void()> at_thread_end = {},
                     std::chrono::milliseconds stop_limit = kStopLimit)
      : job_(std::move(job)),
        want_play_(std::move(want_play)),
        at_thread_end_(std::move(at_thread_end)),
        stop_limit_(stop_limit) {}
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;
  // Stops the running job, if any, and waits for it up to `stop_limit`.
  // A job still running then cannot be left to run, since it uses what the
  // runner's owner frees next: the process ends (std::abort), saying so on
  // standard error. An owner that can leave a job behind stops it itself
  // first and ends the process its own way (the window: TavelioApp::run).
  ~JobRunner();

  void request(Trigger trigger);

  // Drops a waiting request, asks the running job to stop and waits up to
  // `limit` for it. Returns false when it is still running; later requests
  // are ignored.
  bool stop(std::chrono::milliseconds limit);

  // Waits until no job runs or waits, or until `limit` has passed; returns
  // whether none does. For tests and scripts.
  bool wait_idle(std::chrono::milliseconds limit = std::chrono::minutes(1));

 private:
  void run_jobs(bool play, bool stop);
  // Takes the waiting request, if any; mutex_ held.
  bool take_waiting(bool& play, bool& stop);

  Job job_;
  WantPlay want_play_;
  std::function<void()> at_thread_end_;
  const std::chrono::milliseconds stop_limit_;
  std::stop_source stop_source_;
  std::mutex mutex_;
  std::condition_variable idle_;
  bool running_ = false;  // the burst thread is at work
  bool waiting_play_ = false;
  bool waiting_stop_ = false;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace tavelio
