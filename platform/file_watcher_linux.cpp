// The file-system change notifier on inotify.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "platform/file_watcher.h"
#include "platform/unique_fd.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace {

// IN_CREATE and IN_MOVED_FROM are asked for only to follow directories
// entering and leaving the tree, IN_DELETE to forget a written file that
// went before it was closed; they are never delivered.
// IN_ATTRIB counts only when the modification time changed (see handle).
constexpr std::uint32_t kEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB | IN_EXCL_UNLINK;
// The watched directory itself removed or moved away.
constexpr std::uint32_t kRootEvents = IN_DELETE_SELF | IN_MOVE_SELF;

std::string why_not_watched(const fs::path& dir, int error) {
  if (error == ENOSPC)
    return "cannot watch " + dir.string() +
           ": the system's limit of inotify watches is reached (fs.inotify.max_user_watches); changes there are not seen";
  return "cannot watch " + dir.string() + ": " + std::strerror(error);
}

// A file's modification and change times, in nanoseconds; nothing when it
// cannot be looked at.
struct FileTimes {
  std::int64_t modified, changed;
};
std::optional<FileTimes> times_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  return FileTimes{ns(st.st_mtim), ns(st.st_ctim)};
}

bool is_below(const std::string& path, const std::string& dir) {
  return path == dir || (path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/');
}

class InotifyWatcher final : public FileWatcher::System {
 public:
  InotifyWatcher() : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (!inotify_.valid()) throw FileWatchError(std::string("cannot make an inotify watcher: ") + std::strerror(errno));
    if (!wake_.valid()) throw FileWatchError(std::string("cannot make the watcher's wake-up event: ") + std::strerror(errno));
  }

  // inotify reports from here on, before the thread starts.
  void watch(const fs::path& dir, bool recursive) override {
    root_wd_ = inotify_add_watch(inotify_.get(), dir.c_str(), kEvents | kRootEvents | IN_ONLYDIR);
    if (root_wd_ < 0) throw FileWatchError(why_not_watched(dir, errno));
    root_ = dir;
    recursive_ = recursive;
    add_tree(dir);
  }

  void wake() override {
    const std::uint64_t one = 1;
    // The counter only ever grows by one per call; a full counter (never
    // reached in practice) would still leave the descriptor readable.
    [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
  }

  std::vector<fs::path> watched_directories() const override {
    std::lock_guard lock(mutex_);
    std::vector<fs::path> dirs;
    for (const auto& [wd, dir] : watches_) dirs.push_back(dir);
    return dirs;
  }

  bool lost() const override { return lost_; }

  void run(const std::function<void()>& listening) override {
    listening();  // since watch()
    while (!stopping()) {
      pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        warn(std::string("stopped: cannot wait for events: ") + std::strerror(errno));
        return;
      }
      if (fds[1].revents != 0) return;
      if (fds[0].revents != 0 && !read_events()) return;
    }
  }

 private:
  // Watches `dir` and, when recursive, every directory below it. A
  // directory that cannot be watched is reported and left out.
  void add_tree(const fs::path& dir) {
    add_watch(dir);
    if (!recursive_) return;
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code type_ec;
      if (it->is_directory(type_ec) && !it->is_symlink(type_ec)) add_watch(it->path());
    }
    // A directory removed while it was being walked is nothing to report.
    if (ec && ec != std::errc::no_such_file_or_directory) warn("cannot walk " + dir.string() + ": " + ec.message());
  }

  void add_watch(const fs::path& dir) {
    const int wd =
        inotify_add_watch(inotify_.get(), dir.c_str(), kEvents | IN_ONLYDIR | (dir == root_ ? kRootEvents : IN_DONT_FOLLOW));
    if (wd < 0) {
      if (errno != ENOENT) warn(why_not_watched(dir, errno));
      return;
    }
    std::lock_guard lock(mutex_);
    watches_[wd] = dir.string();
  }

  // A directory that left the tree: its watches and those below it go.
  void remove_tree(const std::string& dir) {
    std::lock_guard lock(mutex_);
    for (auto it = watches_.begin(); it != watches_.end();) {
      if (is_below(it->second, dir)) {
        inotify_rm_watch(inotify_.get(), it->first);
        it = watches_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::string path_of(int wd) const {
    std::lock_guard lock(mutex_);
    const auto it = watches_.find(wd);
    return it == watches_.end() ? std::string() : it->second;
  }

  // Handles what the queue holds; false when the queue cannot be read.
  bool read_events() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(inotify_.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return true;
        warn(std::string("stopped: cannot read events: ") + std::strerror(errno));
        return false;
      }
      for (ssize_t at = 0; at < n && !stopping();) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        handle(*event);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
      if (stopping()) return true;
    }
  }

  void handle(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      warn("the event queue of " + root_.string() + " overflowed; some changes were missed");
      return;
    }
    if (event.wd == root_wd_ && (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
      lose_root();
      return;
    }
    if (event.mask & IN_IGNORED) {  // the directory is gone or was unwatched
      std::lock_guard lock(mutex_);
      watches_.erase(event.wd);
      return;
    }
    const std::string dir = path_of(event.wd);
    if (dir.empty() || event.len == 0) return;  // a watch we gave up, or the directory itself
    const std::string path = (fs::path(dir) / event.name).string();
    const bool is_directory = (event.mask & IN_ISDIR) != 0;

    if (is_directory && recursive_ && (event.mask & (IN_CREATE | IN_MOVED_TO))) add_tree(path);
    if (is_directory && (event.mask & IN_MOVED_FROM)) remove_tree(path);
    if (event.mask & IN_MODIFY) written_.insert(path);
    if ((event.mask & IN_CREATE) && !is_directory) being_created_.insert(path);
    if (event.mask & IN_DELETE) {
      written_.erase(path);
      being_created_.erase(path);
      modified_at_.erase(path);
    }
    // A creator that sets the time before closing the new file (touch) is
    // still creating it.
    if ((event.mask & IN_ATTRIB) && !is_directory && !being_created_.contains(path) && modification_time_changed(path))
      deliver_and_remember({path, false});
    if (event.mask & IN_CLOSE_WRITE) {
      being_created_.erase(path);
      if (written_.erase(path) > 0)
        deliver_and_remember({path, is_directory});
      else
        remember_modification_time(path);
    }
    if (event.mask & IN_MOVED_TO) deliver_and_remember({path, is_directory});
  }

  // An attribute change is a save when it set the modification time (touch,
  // or a tool that rewrites a file and sets its time): the time differs from
  // the one of the file's last delivered event, or, for a file without one
  // since the watch began (or closed after writing nothing), it equals the
  // change time (it was set to the moment of the change). A change of
  // permissions or owner alone sets the change time only.
  bool modification_time_changed(const std::string& path) {
    const auto times = times_of(path);
    if (!times) return false;
    const auto seen = modified_at_.find(path);
    return seen == modified_at_.end() ? times->modified == times->changed : times->modified != seen->second;
  }

  void remember_modification_time(const std::string& path) {
    if (const auto times = times_of(path)) modified_at_[path] = times->modified;
  }

  // The root went: nothing below it is watched any more (the directory may
  // live on elsewhere after a move, but its paths would be wrong).
  void lose_root() {
    if (lost_.exchange(true)) return;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [wd, dir] : watches_) inotify_rm_watch(inotify_.get(), wd);
      watches_.clear();
    }
    warn("the watched directory " + root_.string() + " is gone");
    deliver_watch_lost();
  }

  void deliver_and_remember(const FileEvent& event) {
    if (!event.is_directory) remember_modification_time(event.path);
    deliver(event);
  }

  UniqueFd inotify_;
  UniqueFd wake_;
  fs::path root_;
  bool recursive_ = false;
  int root_wd_ = -1;
  std::atomic<bool> lost_{false};
  mutable std::mutex mutex_;
  std::map<int, std::string> watches_;  // watch descriptor → directory
  std::set<std::string> written_;       // files written to and not yet closed; watcher thread only
  std::set<std::string> being_created_;  // files created and not yet closed; watcher thread only
  // Modification time of each file at its last delivered event or close; watcher thread only.
  std::map<std::string, std::int64_t> modified_at_;
};

}  // namespace

std::unique_ptr<FileWatcher::System> FileWatcher::make_system() { return std::make_unique<InotifyWatcher>(); }

}  // namespace tavelio
