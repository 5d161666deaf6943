// The file-system change notifier on ReadDirectoryChangesW.
//
// How Windows' actions map onto the modifications of file_watcher.h:
// - FILE_ACTION_MODIFIED of a file: content written. Windows has no "closed
//   after writing", so each write may be reported; repeats of one path in
//   a row within one batch are merged. A file created empty is reported
//   once it has content, not for its creation (which some systems, Wine
//   among them, report as ADDED then MODIFIED). A directory's MODIFIED
//   only says that an entry inside it changed, and is dropped as inotify
//   never reports it.
// - FILE_ACTION_RENAMED_NEW_NAME: a rename inside the tree, reported as a
//   modification of the new path (file or directory), as IN_MOVED_TO is.
// - FILE_ACTION_ADDED of a file that already has content: a file moved or
//   copied in from outside the tree, which Windows reports as added rather
//   than renamed. A file created empty is not reported until written to.
// Removals, the old name of a rename and attribute changes deliver nothing.
// Unlike inotify's, the watch begins with start() (the first read, on the
// watcher's thread), not schedule(): Windows records changes from the first
// read on.
#include <windows.h>

#include <optional>
#include <set>
#include <utility>

#include "platform/file_watcher.h"
#include "platform/path_text.h"
#include "platform/windows_error.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace {

constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                          FILE_NOTIFY_CHANGE_LAST_WRITE;
// ReadDirectoryChangesW takes at most 64 KiB for a directory on a network
// share; the same size serves local disks well.
constexpr DWORD kBufferSize = 64 * 1024;

class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    std::swap(h_, other.h_);
    return *this;
  }
  ~Handle() {
    if (h_ != nullptr) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr; }

 private:
  HANDLE h_;
};

Handle manual_reset_event() {
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.valid()) throw FileWatchError("cannot make an event for the file watcher: " + last_windows_error_text());
  return event;
}

// Attributes of `path` now, or nothing when it is gone.
std::optional<DWORD> attributes(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return a;
}

bool has_content(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && (data.nFileSizeHigh != 0 || data.nFileSizeLow != 0);
}

class DirectoryChangesWatcher final : public FileWatcher::System {
 public:
  DirectoryChangesWatcher() : io_done_(manual_reset_event()), stop_(manual_reset_event()) {}

  void watch(const fs::path& dir, bool recursive) override {
    const std::string where = utf8_from_path(dir);
    Handle opened(CreateFileW(dir.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!opened.valid()) throw FileWatchError("cannot watch " + where + ": " + last_windows_error_text());
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(opened.get(), &info))
      throw FileWatchError("cannot watch " + where + ": " + last_windows_error_text());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      throw FileWatchError("cannot watch " + where + ": it is not a directory");
    dir_ = std::move(opened);
    root_ = dir;
    root_utf8_ = where;
    recursive_ = recursive;
  }

  void wake() override { SetEvent(stop_.get()); }

  // Windows watches the whole tree itself: what is below the root now.
  std::vector<fs::path> watched_directories() const override {
    std::vector<fs::path> dirs;
    if (!dir_.valid()) return dirs;
    dirs.push_back(root_);
    if (!recursive_) return dirs;
    std::error_code ec;
    fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code type_ec;
      if (it->is_directory(type_ec)) dirs.push_back(it->path());
    }
    return dirs;
  }

  // Not told on Windows yet: the watched directory's handle is shared for
  // deleting, and a removal ends in the watcher's own error handling.
  bool lost() const override { return false; }

  // The first read is asked for on the watcher's own thread, since Windows
  // cancels a thread's pending reads when the thread ends.
  void run(const std::function<void()>& listening) override {
    if (!ask_for_changes()) throw FileWatchError("cannot watch " + root_utf8_ + ": " + last_windows_error_text());
    if (recursive_) touch_subdirectories();
    listening();
    for (;;) {
      const HANDLE waits[2] = {stop_.get(), io_done_.get()};
      const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
      if (woken == WAIT_OBJECT_0) break;
      if (woken != WAIT_OBJECT_0 + 1) {
        warn("stopped: cannot wait for the changes in " + root_utf8_ + ": " + last_windows_error_text());
        break;
      }
      DWORD size = 0;
      const bool read = GetOverlappedResult(dir_.get(), &overlapped_, &size, FALSE) != 0;
      if (!read && GetLastError() != ERROR_NOTIFY_ENUM_DIR) {
        warn("stopped: cannot read the changes in " + root_utf8_ + ": " + last_windows_error_text());
        return;
      }
      // An empty answer: more changes came than the buffer holds.
      if (size == 0) warn("the change buffer of " + root_utf8_ + " overflowed; some changes were missed");
      else handle_batch(size);
      if (stopping()) break;
      if (!ask_for_changes()) {
        warn("stopped: cannot watch " + root_utf8_ + " any longer: " + last_windows_error_text());
        return;
      }
    }
    // The buffer must stay until Windows has let go of the read.
    DWORD ignored = 0;
    if (CancelIoEx(dir_.get(), &overlapped_) || GetLastError() != ERROR_NOT_FOUND)
      GetOverlappedResult(dir_.get(), &overlapped_, &ignored, TRUE);
  }

 private:
  bool ask_for_changes() {
    ResetEvent(io_done_.get());
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = io_done_.get();
    return ReadDirectoryChangesW(dir_.get(), buffer_, kBufferSize, recursive_ ? TRUE : FALSE, kFilter, nullptr, &overlapped_,
                                 nullptr) != 0;
  }

  // Wine adds a directory below a recursive watch only once something has
  // opened it after the watch began; Windows watches the whole tree anyway,
  // where this costs one walk.
  void touch_subdirectories() const {
    std::error_code ec;
    fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code type_ec;
      if (!it->is_directory(type_ec)) continue;
      Handle(CreateFileW(it->path().c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    }
  }

  void handle_batch(DWORD size) {
    std::wstring previous;
    for (DWORD at = 0; at < size && !stopping();) {
      const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_ + at);
      const std::wstring_view name(info->FileName, info->FileNameLength / sizeof(wchar_t));
      const std::wstring path = (root_ / name).native();
      if (path != previous) previous = handle(info->Action, path) ? path : std::wstring();
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }

  // True when the change was delivered.
  bool handle(DWORD action, const std::wstring& path) {
    const std::optional<DWORD> a = attributes(path);
    const bool is_directory = a && (*a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool modified = false;
    switch (action) {
      case FILE_ACTION_ADDED:
        modified = has_content(path);
        if (!modified && !is_directory) created_empty_.insert(path);
        break;
      case FILE_ACTION_MODIFIED:
        // A file gone already was written before it went (a temporary
        // file renamed over the one it replaces, say).
        modified = !is_directory && (!created_empty_.contains(path) || !a || has_content(path));
        if (modified) created_empty_.erase(path);
        break;
      case FILE_ACTION_RENAMED_NEW_NAME:
        modified = true;
        created_empty_.erase(path);
        break;
      default:  // removed, or the old name of a rename
        created_empty_.erase(path);
    }
    if (modified) deliver({utf8_from_path(path), is_directory});
    return modified;
  }

  Handle dir_;
  Handle io_done_;
  Handle stop_;
  OVERLAPPED overlapped_{};
  alignas(DWORD) unsigned char buffer_[kBufferSize];
  fs::path root_;
  std::string root_utf8_;
  bool recursive_ = false;
  std::set<std::wstring> created_empty_;  // files added empty, not yet written to; watcher thread only
};

}  // namespace

std::unique_ptr<FileWatcher::System> FileWatcher::make_system() { return std::make_unique<DirectoryChangesWatcher>(); }

}  // namespace tavelio
