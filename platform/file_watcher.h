// A file-system change notifier: a recursive watch of one directory tree
// whose modification events reach a handler on a thread of the watcher's
// own. inotify on Linux (file_watcher_linux.cpp), ReadDirectoryChangesW on
// Windows (file_watcher_windows.cpp, whose head says how Windows' actions
// map onto the rules below and where Windows cannot tell them apart).
//
// What counts as a modification:
// - content written to a file (inotify's IN_MODIFY: write, truncate),
//   reported once the writer closes the file (IN_CLOSE_WRITE), so that the
//   handler finds the whole save and not a file just truncated; a writer
//   that keeps the file open is reported when it closes it;
// - an entry renamed or moved to a place inside the tree (IN_MOVED_TO),
//   reported as a modification of its new path. Editors and word
//   processors save by writing a temporary file and renaming it over the
//   old one; without this, such a save would look like a move only.
// - a new modification time set on a file (IN_ATTRIB with the time
//   changed: touch, or a tool that rewrites identical bytes and sets the
//   time): the time differs from the one at the file's last delivered
//   event or close, or, for a file without one, equals the file's change
//   time (it was set to the moment of the change). Setting the time of a
//   file still open from its creation is part of creating it.
// Not counted, so that they deliver nothing: creating an entry (an empty
// file brings only IN_CREATE, IN_OPEN, IN_CLOSE_WRITE and perhaps
// IN_ATTRIB; a file created with content is reported for the content
// written), deleting one, the source side of a move, other attribute
// changes (chmod, chown), and closing a file that was opened for writing
// but not written to.
//
// Subdirectories are watched as well, also those created or moved into the
// tree after the start; a directory moved out of the tree is no longer
// watched. A file written inside a brand-new directory before its watch is
// in place is not reported (watched_directories() tells when it is).
//
// The watched directory itself removed or moved away ends the watch: the
// handler hears of it once (on_watch_lost) and lost() turns true; nothing
// more is delivered, even when a directory of that name comes back.
//
// Trouble while running never ends the watcher silently: an event queue
// overflow (some events lost) and a directory that cannot be watched (the
// system's limit of watches reached, no permission) are written to standard
// error, and the watcher goes on with what it can see.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavelio {

// The watch could not be set up: which directory, and why.
class FileWatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FileEvent {
  std::string path;  // the watched directory's path joined with the entry's names
  bool is_directory = false;
};

// Receives the events of a watch, one after another, on the watcher's
// thread. An exception from on_modified is written to standard error and
// the watcher goes on.
class FileEventHandler {
 public:
  virtual ~FileEventHandler() = default;
  virtual void on_modified(const FileEvent& event) = 0;
  // The watched directory was removed or moved away; the last call.
  virtual void on_watch_lost() {}
};

class FileWatcher {
 public:
  // Makes a watcher with nothing scheduled. Throws FileWatchError when the
  // system gives no notifier (the limit of instances, say).
  FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;
  // Stops and joins.
  ~FileWatcher();

  // Watches `dir` (and, when `recursive`, every directory below it) for
  // `handler`, which must outlive the watcher. One schedule per watcher,
  // before start(). Throws FileWatchError when `dir` itself cannot be
  // watched; subdirectories that cannot be are reported on standard error.
  void schedule(FileEventHandler& handler, const std::filesystem::path& dir, bool recursive);

  // Starts the thread that delivers the events. A watcher starts once; a
  // stopped watcher is never started again (std::logic_error). Throws
  // FileWatchError when the thread cannot be made.
  void start();

  // Asks the thread to end after the event it may be handling; returns at
  // once. Any thread, any number of times.
  void stop();

  // Waits until the thread has ended (at once when it never started). Call
  // it from one thread, never from the handler.
  void join();

  // The directories watched at this moment; any thread.
  std::vector<std::filesystem::path> watched_directories() const;

  // Whether the watched directory itself went (see above); any thread.
  bool lost() const;

  // What each system does its own way: inotify (file_watcher_linux.cpp),
  // ReadDirectoryChangesW (file_watcher_windows.cpp). The rest, shared by
  // both (file_watcher.cpp), is the watcher's: the order of the calls, the
  // thread, and the handler's failures.
  class System {
   public:
    virtual ~System() = default;
    // For schedule(): begins to watch `dir` (and its tree when `recursive`).
    // Throws FileWatchError when `dir` cannot be watched.
    virtual void watch(const std::filesystem::path& dir, bool recursive) = 0;
    // The watcher's thread: calls `listening` once every change from then
    // on will be seen (or throws FileWatchError before that when the watch
    // cannot begin), then hands the changes to deliver() until stopping().
    virtual void run(const std::function<void()>& listening) = 0;
    // Makes run() look at stopping() soon; any thread.
    virtual void wake() = 0;
    virtual std::vector<std::filesystem::path> watched_directories() const = 0;
    virtual bool lost() const = 0;

   protected:
    // For run(), on the watcher's thread.
    bool stopping() const { return stopping_; }
    // Hands `event` to the handler; what the handler throws is written to
    // standard error.
    void deliver(const FileEvent& event) const;
    // Tells the handler that the watched directory went, the same way.
    void deliver_watch_lost() const;
    // Writes "tavelio: file watcher: TEXT" to standard error.
    static void warn(const std::string& text);

   private:
    friend class FileWatcher;
    FileEventHandler* handler_ = nullptr;  // set by schedule(), before the thread
    std::atomic<bool> stopping_{false};
  };

 private:
  // This system's side (its own file).
  static std::unique_ptr<System> make_system();

  std::unique_ptr<System> system_;
  bool started_ = false;
  std::thread thread_;
};

}  // namespace tavelio
