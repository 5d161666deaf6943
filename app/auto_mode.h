// Auto mode: the "自動変換・自動再生" check box (`check_dog`) and its file
// event handler (`dog`). While the box is ticked, a watcher on the selected
// file's directory tree asks for a conversion job, with the trigger "play",
// whenever a file bearing the selected file's base name is modified.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include "app/tk_interp.h"
#include "convert/diagnostics.h"
#include "convert/shared_state.h"
#include "platform/file_watcher.h"

namespace tavelio {

// Whole seconds of the wall clock, as the handler pairs them with paths.
class SecondClock {
 public:
  virtual ~SecondClock() = default;
  // Whole seconds since the epoch, the fraction dropped.
  virtual std::int64_t now() const = 0;
  // Once now() is past `second`, runs `then` and returns true; returns
  // false, running nothing, as soon as `stop` is requested before that.
  // What runs after a second belongs to it: a clock that moves on only
  // when told can tell when that work is done.
  virtual bool after(std::int64_t second, std::stop_token stop, const std::function<void()>& then) const = 0;
  // Told, on the caller's thread, that an after() call for `second` (or a
  // later one, which covers it) is on its way from another thread: such a
  // clock then waits for that work too, before the call has even begun.
  virtual void after_to_come(std::int64_t /*second*/) const {}
};

// The system's wall clock.
const SecondClock& wall_clock();

// The handler of every watch. Its on_modified runs on the watcher's thread.
//
// Notices that repeat a (second, path) pair are dropped, so that a burst of
// writes starts one job. A save dropped that way may have come after that
// job read the file; so once the second of a dropped notice is over, the
// handler looks again (on a thread of its own) and a file changed since the
// last job read it gets its job.
class dog : public FileEventHandler {
 public:
  struct Calls {
    // Asks for a conversion job with the trigger "play" for a notice about
    // `path` (a file bearing the selected file's name). Called on the
    // watcher's thread or the handler's own; must return at once.
    std::function<void(const std::string& path)> replace2hangul;
    // Once the second of a dropped notice is over: asks for a job when the
    // selected file changed after the last job read it (a job's own
    // rewrite of it is no change), and says whether it asked. Called on
    // the handler's own thread.
    std::function<bool()> look_again;
    // The watched directory went (removed or moved away); on the watcher's
    // thread, must return at once.
    std::function<void()> watch_lost;
  };

  // `state`, `out` and `clock` must outlive the handler, which must outlive
  // every watcher of it.
  dog(const SharedState& state, DiagnosticLines& out, Calls calls, const SecondClock& clock = wall_clock())
      : state_(state), out_(out), calls_(std::move(calls)), clock_(clock) {}
  dog(const dog&) = delete;
  dog& operator=(const dog&) = delete;
  // Ends a look that waits for its second to pass.
  ~dog();

  // Records the (whole second, path) pair, then, for a file whose base name
  // is the selected file's, writes "NAME changed" and asks for a job. A pair
  // already recorded: a look once its second is over. A directory or
  // another name: nothing more.
  void on_modified(const FileEvent& event) override;
  void on_watch_lost() override;

  // The pairs (time in whole seconds since the epoch, path) already seen,
  // for the whole program and never cleared. Touched only on the watcher's
  // thread, and at most one watcher runs at a time; read it elsewhere only
  // after that watcher was joined.
  static inline std::map<std::pair<std::int64_t, std::string>, bool> file_cache;

 private:
  bool is_selected_name(const FileEvent& event) const;
  void look_after(std::int64_t second);
  void look_again_loop(std::stop_token stop);
  void look_if_latest(std::int64_t second);

  const SharedState& state_;
  DiagnosticLines& out_;
  const Calls calls_;
  const SecondClock& clock_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::optional<std::int64_t> look_after_;  // the latest second of a dropped notice
  std::jthread looker_;                      // started with the first dropped notice
};

// The auto-mode check box, `check_box1`: the window makes it from its row
// of the widget table (disabled until a file is chosen, unticked, its
// command `swich_dog`); this is what it does. GUI thread only.
class check_dog {
 public:
  // The box's handler, which pairs notices with the seconds of `clock` (it
  // must outlive the box). The Tcl command swich_dog is the owner's to
  // register.
  check_dog(TkInterp& tk, SharedState& state, DiagnosticLines& out, DiagnosticLines& err, dog::Calls calls,
            const SecondClock& clock = wall_clock());
  check_dog(const check_dog&) = delete;
  check_dog& operator=(const check_dog&) = delete;
  // Stops the watcher and waits for its thread.
  ~check_dog();

  // The box's command. Ticked: "auto mode: on", var_check on, a new watcher
  // on target_dir's tree; a watch that cannot start leaves the box ticked
  // and var_check on, with a diagnostic on standard error. Unticked: "auto
  // mode: off", var_check off, the watcher stopped and joined.
  void swich_dog();

  // Stops the watcher, if one runs, and waits for its thread; for closing.
  void stop_watching();

  // When the running watcher lost its directory: unticks the box, turns
  // var_check off ("auto mode: off"), stops the watcher and returns true.
  // False, changing nothing, otherwise (a late call after a switch).
  bool untick_if_lost();

  // The running watcher, or null.
  FileWatcher* observer() { return observer_.get(); }

 private:
  TkInterp& tk_;
  SharedState& state_;
  DiagnosticLines& out_;
  DiagnosticLines& err_;
  dog event_handler_;
  std::unique_ptr<FileWatcher> observer_;
};

}  // namespace tavelio
