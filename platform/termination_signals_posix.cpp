#include "platform/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <thread>

#include "platform/unique_fd.h"

namespace tavelio {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler may touch: plain atomics and a descriptor (it runs
// between any two instructions of any thread).
std::atomic<int> first_signal{0};
std::atomic<int> wake_fd{-1};

extern "C" void on_termination_signal(int sig) {
  int expected = 0;
  if (!first_signal.compare_exchange_strong(expected, sig)) _exit(128 + sig);  // the second: at once
  const int saved = errno;
  const char byte = static_cast<char>(sig);
  if (const int fd = wake_fd.load(); fd >= 0) (void)!::write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

struct TerminationSignals::Watch {
  UniqueFd read_end, write_end;
  struct sigaction earlier[std::size(kSignals)] = {};
  std::thread thread;
};

TerminationSignals::TerminationSignals(std::function<void(int)> on_signal) : watch_(std::make_unique<Watch>()) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe for the signal watcher");
  watch_->read_end = UniqueFd(fds[0]);
  watch_->write_end = UniqueFd(fds[1]);
  first_signal = 0;
  wake_fd = watch_->write_end.get();
  // The handler's byte wakes this thread, which may do what a handler
  // may not; the end of the write side (below) ends it.
  watch_->thread = std::thread([fd = watch_->read_end.get(), on_signal = std::move(on_signal)] {
    char byte;
    ssize_t n;
    while ((n = ::read(fd, &byte, 1)) < 0 && errno == EINTR) {
    }
    if (n == 1) on_signal(static_cast<unsigned char>(byte));
  });
  struct sigaction action = {};
  action.sa_handler = on_termination_signal;
  action.sa_flags = SA_RESTART;  // the other threads' reads and waits go on
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &watch_->earlier[i]);
}

TerminationSignals::~TerminationSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &watch_->earlier[i], nullptr);
  wake_fd = -1;
  watch_->write_end.reset();  // the watcher reads the end of the pipe
  watch_->thread.join();
}

int TerminationSignals::received() const { return first_signal.load(); }

}  // namespace tavelio
