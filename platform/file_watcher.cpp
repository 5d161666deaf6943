/*
 * Runs the platform's System on one thread and keeps the calls around it in order. schedule() sets
 * up the watch and then the handler, start() launches run() and waits until it listens or fails,
 * and deliver() passes the changes on to the handler. stop() only sets a flag and wakes run();
 * join() waits for the thread to end.
 */
#include "platform/file_watcher.h"

#include <cstdio>
#include <exception>
#include <future>
#include <system_error>
#include <utility>

namespace tavelio {
namespace fs = std::filesystem;

void FileWatcher::System::warn(const std::string& text) { std::fprintf(stderr, "tavelio: file watcher: %s\n", text.c_str()); }

void FileWatcher::System::deliver(const FileEvent& event) const {
  try {
    handler_->on_modified(event);
  } catch (const std::exception& e) {
    warn("the handler failed for " + event.path + ": " + e.what());
  } catch (...) {
    warn("the handler failed for " + event.path);
  }
}

void FileWatcher::System::deliver_watch_lost() const {
  try {
    handler_->on_watch_lost();
  } catch (const std::exception& e) {
    warn(std::string("the handler failed for the lost watch: ") + e.what());
  } catch (...) {
    warn("the handler failed for the lost watch");
  }
}

FileWatcher::FileWatcher() : system_(make_system()) {}

FileWatcher::~FileWatcher() {
  // The thread works on system_, so it must have ended before the members are destroyed.
  stop();
  join();
}

void FileWatcher::schedule(FileEventHandler& handler, const fs::path& dir, bool recursive) {
  if (system_->handler_ != nullptr) throw std::logic_error("the file watcher has a schedule already");
  if (dir.empty()) throw FileWatchError("cannot watch an empty directory name");
  system_->watch(dir, recursive);
  // Set last, so that a watch() that throws leaves the schedule free for another try.
  system_->handler_ = &handler;
}

// start() returns once the system listens, so that every change made after
// it is seen (Windows asks for the first changes on the watcher's thread,
// since it cancels a thread's pending reads when the thread ends).
void FileWatcher::start() {
  if (system_->handler_ == nullptr) throw std::logic_error("the file watcher has nothing scheduled");
  if (started_ || system_->stopping_) throw std::logic_error("a file watcher starts only once, and never after stop()");
  // Set before the thread exists, so a start() that fails also uses up the watcher's one start.
  started_ = true;
  std::promise<void> listening;
  std::future<void> listening_result = listening.get_future();
  try {
    thread_ = std::thread([this, listening = std::move(listening)]() mutable {
      // A promise takes one result only: once told is true, a later failure goes to standard error
      // instead of to start().
      bool told = false;
      try {
        system_->run([&] {
          told = true;
          listening.set_value();
        });
      } catch (const std::exception& e) {
        if (!told) listening.set_exception(std::current_exception());
        else System::warn(std::string("stopped: ") + e.what());
      } catch (...) {  // nothing may escape a thread's function
        if (!told) listening.set_exception(std::current_exception());
        else System::warn("stopped by an exception of unknown type");
      }
    });
  } catch (const std::system_error& e) {
    throw FileWatchError(std::string("cannot start the watcher's thread: ") + e.what());
  }
  try {
    listening_result.get();
  } catch (...) {
    // The thread failed before it was listening and is ending; it is joined before the failure
    // reaches the caller.
    thread_.join();
    throw;
  }
}

void FileWatcher::stop() {
  // The flag goes first, so that a woken run() finds it set.
  system_->stopping_ = true;
  system_->wake();
}

void FileWatcher::join() {
  if (thread_.joinable()) thread_.join();
}

std::vector<fs::path> FileWatcher::watched_directories() const { return system_->watched_directories(); }

bool FileWatcher::lost() const { return system_->lost(); }

}  // namespace tavelio
