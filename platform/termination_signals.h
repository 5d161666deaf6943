// Ctrl-C, `kill` and a closed terminal (SIGINT, SIGTERM, SIGHUP) as a request
// to stop, the way closing the window is one: the work ends early, removes
// what it left unfinished and keeps the earlier sound, and the process then
// exits with 128 + the signal's number, as one killed by it would report.
// A second signal ends the process at once.
//
// On Windows nothing is watched: Ctrl+C in the console a command runs in
// (which the program joins, program_start.h) ends the process at once, as
// the system does by default.
#pragma once

#include <functional>
#include <memory>

namespace tavelio {

class TerminationSignals {
 public:
  // Calls `on_signal` with the first signal's number, on a thread of the
  // watcher's own, from now until the object goes. Main thread; one at a
  // time.
  explicit TerminationSignals(std::function<void(int)> on_signal);
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;
  // Puts the signals' earlier handling back and ends the watcher's thread.
  ~TerminationSignals();

  // The first signal's number; 0 while none came.
  int received() const;
  // The exit status for `status` once the work has ended: 128 + received()
  // after a signal, `status` otherwise.
  int exit_status(int status) const { return received() != 0 ? 128 + received() : status; }

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace tavelio
