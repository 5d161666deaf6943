#include "app/job_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "app/gui_thread.h"
#include "app/tk_interp.h"
#include "tests/support/wait_until.h"

namespace tavelio {
namespace {

using namespace std::chrono_literals;

TEST(JobRunner, RequestsDuringAJobCollapseIntoOneAndNeverOverlap) {
  std::atomic<int> running{0}, most{0}, runs{0};
  std::atomic<bool> release{false};
  JobRunner runner([&](Trigger, std::stop_token) {
    const int now = ++running;
    most = std::max(most.load(), now);
    ASSERT_TRUE(test::wait_until([&] { return release.load(); }));
    ++runs;
    --running;
  });
  runner.request(Trigger::stop);
  std::vector<std::thread> requesters;
  for (int t = 0; t < 4; ++t)
    requesters.emplace_back([&] {
      for (int i = 0; i < 25; ++i) runner.request(Trigger::stop);
    });
  for (auto& t : requesters) t.join();
  release = true;
  runner.wait_idle();
  EXPECT_EQ(runs.load(), 2) << "the running job, then one for all the requests that came meanwhile";
  EXPECT_EQ(most.load(), 1);

  runner.request(Trigger::stop);  // idle again: a new request starts a new job
  runner.wait_idle();
  EXPECT_EQ(runs.load(), 3);
}

TEST(JobRunner, StopWaitsOnlyForItsGraceAndDropsTheWaitingRequest) {
  std::atomic<bool> release{false};
  std::atomic<int> runs{0};
  JobRunner runner([&](Trigger, std::stop_token) {
    ASSERT_TRUE(test::wait_until([&] { return release.load(); }));
    ++runs;
  });
  runner.request(Trigger::stop);
  runner.request(Trigger::stop);  // waits behind the first
  EXPECT_FALSE(runner.stop(50ms));
  release = true;
  EXPECT_TRUE(runner.stop(10s));
  EXPECT_EQ(runs.load(), 1);
  runner.request(Trigger::stop);  // ignored once stopped
  runner.wait_idle();
  EXPECT_EQ(runs.load(), 1);
}

// Each job gets the trigger of its own request; merged requests play when
// any of them asked for it, and a "play" request the runner is told is not
// wanted any more drops out, leaving a merged "stop" request to run.
TEST(JobRunner, TheTriggerTravelsWithItsRequest) {
  struct Case {
    const char* name;
    std::vector<Trigger> while_running;
    bool want_play;
    std::vector<Trigger> expected;
  } const cases[] = {
      {"nothing waits", {}, true, {Trigger::stop}},
      {"a save during a button job", {Trigger::play}, true, {Trigger::stop, Trigger::play}},
      {"a click during an auto job's wait", {Trigger::stop, Trigger::play, Trigger::stop}, true, {Trigger::stop, Trigger::play}},
      {"the job's own write", {Trigger::play}, false, {Trigger::stop}},
      {"own write merged with a click", {Trigger::play, Trigger::stop}, false, {Trigger::stop, Trigger::stop}},
  };
  for (const auto& c : cases) {
    std::mutex mutex;
    std::vector<Trigger> seen;
    std::atomic<bool> release{false};
    JobRunner runner(
        [&](Trigger t, std::stop_token) {
          {
            std::lock_guard lock(mutex);
            seen.push_back(t);
          }
          ASSERT_TRUE(test::wait_until([&] { return release.load(); }));
        },
        [&] { return c.want_play; });
    const auto started = [&] {
      std::lock_guard lock(mutex);
      return !seen.empty();
    };
    runner.request(Trigger::stop);
    ASSERT_TRUE(test::wait_until(started)) << c.name << ": the job never started";
    for (Trigger t : c.while_running) runner.request(t);
    release = true;
    runner.wait_idle();
    EXPECT_EQ(seen, c.expected) << c.name;
  }
}

// A job that does not stop when asked is never left to use what the
// runner's owner frees next: at the destructor's limit the program ends,
// saying why, instead of waiting on.
TEST(JobRunnerDeathTest, AJobThatNeverStopsEndsTheProgramAtTheLimit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the runner has a thread of its own
  EXPECT_DEATH(
      {
        std::atomic<bool> started{false};
        std::promise<void> never;
        JobRunner runner(
            [&](Trigger, std::stop_token) {
              started = true;
              never.get_future().wait();  // deaf to its stop
            },
            {}, {}, 100ms);
        runner.request(Trigger::stop);
        if (!test::wait_until([&] { return started.load(); })) std::fputs("the job never started\n", stderr);
      },
      "tavelio: a conversion job did not stop within 100 ms of being asked to; ending the program");
}

}  // namespace
}  // namespace tavelio
