/*
 * Turns file-change notices into conversion requests while the check box is ticked. The box's
 * command starts or stops the watcher, whose thread calls on_modified: the first notice for a
 * (second, path) pair can ask for a job at once, while a repeat leaves its second in look_after_
 * for the looker thread. mutex_ guards look_after_ between those two threads, and a running
 * watcher is joined before another takes its place.
 */
#include "app/auto_mode.h"

#include <chrono>
#include <ctime>
#include <exception>
#include <filesystem>

#include "app/widget_names.h"
#include "platform/path_text.h"

namespace tavelio {
namespace w = widgets;

namespace {

class WallClock : public SecondClock {
 public:
  std::int64_t now() const override { return static_cast<std::int64_t>(std::time(nullptr)); }
  bool after(std::int64_t second, std::stop_token stop, const std::function<void()>& then) const override {
    if (!wait_past(second, stop)) return false;
    then();
    return true;
  }

 private:
  bool wait_past(std::int64_t second, std::stop_token stop) const {
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    // The time is read anew after each wait, so an early wake or a clock set back only leads to
    // another wait. For second 100 the deadline is the start of 101, when now() <= 100 first
    // fails.
    while (now() <= second) {
      const auto next = std::chrono::system_clock::time_point(std::chrono::seconds(second + 1));
      never.wait_until(lock, stop, next, [] { return false; });
      if (stop.stop_requested()) return false;
    }
    return true;
  }
};

}  // namespace

const SecondClock& wall_clock() {
  static const WallClock clock;
  return clock;
}

dog::~dog() {
  if (looker_.joinable()) {
    // Wakes the thread from either wait, for a dropped notice or for a second to pass; the join
    // then keeps it from using members that are being destroyed.
    looker_.request_stop();
    looker_.join();
  }
}

bool dog::is_selected_name(const FileEvent& event) const {
  return !event.is_directory && utf8_from_path(path_from_utf8(event.path).filename()) == state_.target_file.get();
}

void dog::on_modified(const FileEvent& event) {
  const std::int64_t second = clock_.now();
  const std::pair<std::int64_t, std::string> seen{second, event.path};
  if (!file_cache.emplace(seen, true).second) {
    if (is_selected_name(event)) look_after(second);
    return;
  }
  if (!is_selected_name(event)) return;
  out_.line(state_.target_file.get() + " changed");
  calls_.replace2hangul(event.path);
}

void dog::on_watch_lost() {
  if (calls_.watch_lost) calls_.watch_lost();
}

void dog::look_after(std::int64_t second) {
  if (!calls_.look_again) return;
  std::lock_guard lock(mutex_);
  // Only a later second replaces the pending one: with 100 pending, 101 takes over, while 99 (a
  // clock set back) changes nothing. The clock is told under the lock, before the looker can read
  // the new second.
  if (!look_after_ || *look_after_ < second) {
    look_after_ = second;
    clock_.after_to_come(second);
  }
  if (!looker_.joinable()) looker_ = std::jthread([this](std::stop_token stop) { look_again_loop(stop); });
  wake_.notify_all();
}

void dog::look_again_loop(std::stop_token stop) {
  for (;;) {
    std::int64_t second = 0;
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [this] { return look_after_.has_value(); })) return;
      second = *look_after_;
    }
    if (!clock_.after(second, stop, [&] { look_if_latest(second); })) return;
  }
}

void dog::look_if_latest(std::int64_t second) {
  {
    std::lock_guard lock(mutex_);
    if (look_after_ != second) return;  // a later second came meanwhile: its look covers this one
    // Cleared before the look, which runs without the lock: a notice dropped meanwhile sets a
    // second again and gets a look of its own.
    look_after_.reset();
  }
  // Auto mode switched off meanwhile: nothing to look at.
  if (state_.var_check.load() && calls_.look_again()) out_.line(state_.target_file.get() + " changed");
}

check_dog::check_dog(TkInterp& tk, SharedState& state, DiagnosticLines& out, DiagnosticLines& err, dog::Calls calls,
                     const SecondClock& clock)
    : tk_(tk), state_(state), out_(out), err_(err), event_handler_(state, out, std::move(calls), clock) {}

check_dog::~check_dog() { stop_watching(); }

void check_dog::swich_dog() {
  if (tk_.get_var(w::check_dog_value) == "1") {
    out_.line("auto mode: on");
    state_.var_check = true;
    stop_watching();  // one watcher at a time, even if the box was driven oddly
    const std::string dir = state_.target_dir.get();
    try {
      observer_ = std::make_unique<FileWatcher>();
      observer_->schedule(event_handler_, path_from_utf8(dir), true);
      observer_->start();
    } catch (const std::exception& e) {
      observer_.reset();
      err_.line("auto mode: no watch on '" + dir + "': " + e.what());
    }
  } else {
    out_.line("auto mode: off");
    state_.var_check = false;
    stop_watching();
  }
}

bool check_dog::untick_if_lost() {
  if (!observer_ || !observer_->lost()) return false;
  // The variable goes first, since swich_dog picks its branch from it; "0" leads to the branch
  // that joins the watcher.
  tk_.set_var(w::check_dog_value, "0");
  swich_dog();
  return true;
}

void check_dog::stop_watching() {
  if (!observer_) return;
  observer_->stop();
  observer_->join();
  observer_.reset();
}

}  // namespace tavelio
