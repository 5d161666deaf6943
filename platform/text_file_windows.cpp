// Writing files on Windows: a temporary file made with CREATE_NEW, flushed
// with FlushFileBuffers, then moved over the target with MoveFileExW.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "platform/path_text.h"
#include "platform/text_file.h"
#include "platform/unique_handle.h"
#include "platform/windows_error.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void fail(std::string_view what, const fs::path& path) {
  // Read first: building the message may change the last error.
  const std::string why = last_windows_error_text();
  throw FileError(std::string(what) + " " + utf8_from_path(path) + ": " + why, path);
}

// Share modes that let others read, replace or delete the file while it is
// open, as a POSIX descriptor would: a reader never holds up a save.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE create(const fs::path& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Moves `from` over `to`. A virus scanner, OneDrive or an indexer may hold
// `to` open for some milliseconds (a sharing violation, or access denied for
// a file opened without delete sharing): the move is tried again for up to
// two seconds, then fails with the last error.
bool move_over(const fs::path& from, const fs::path& to, DWORD flags) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (DWORD pause = 10;; pause = std::min<DWORD>(2 * pause, 200)) {
    if (MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
    if (!held || std::chrono::steady_clock::now() >= deadline) {
      SetLastError(error);
      return false;
    }
    Sleep(pause);
  }
}

// Owns, until committed, the temporary file that will become the target.
class TempFile {
 public:
  explicit TempFile(const fs::path& target) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(L".");
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && !file_.valid(); ++attempt) {
      path_ = dir / (L"." + target.filename().wstring() + L".tmp" + std::to_wstring(rd()));
      file_.reset(create(path_, CREATE_NEW));
      if (!file_.valid() && GetLastError() != ERROR_FILE_EXISTS) fail("cannot create a temporary file for", target);
    }
    if (!file_.valid()) throw FileError("cannot create a temporary file for " + utf8_from_path(target) + ": every name is taken");
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    file_.close();
    if (!committed_) DeleteFileW(path_.c_str());
  }

  void write_all(std::string_view bytes, const fs::path& target) {
    while (!bytes.empty()) {
      // WriteFile takes a DWORD count; large texts go in pieces.
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file_.get(), bytes.data(), piece, &written, nullptr)) fail("cannot write", target);
      bytes.remove_prefix(written);
    }
  }

  void commit(const fs::path& target, bool flush) {
    if (flush && !FlushFileBuffers(file_.get())) fail("cannot flush", target);
    if (!file_.close()) fail("cannot close", target);
    // WRITE_THROUGH: the rename is on disk before this returns, like the
    // data before it.
    const DWORD through = flush ? MOVEFILE_WRITE_THROUGH : 0;
    if (!move_over(path_, target, MOVEFILE_REPLACE_EXISTING | through)) fail("cannot replace", target);
    committed_ = true;
  }

 private:
  fs::path path_;
  UniqueHandle file_;
  bool committed_ = false;
};

}  // namespace

void replace_through_temporary_file(const fs::path& path, std::string_view bytes, bool flush) {
  TempFile temp(path);
  temp.write_all(bytes, path);
  temp.commit(path, flush);
}

bool create_file_if_absent(const fs::path& path) {
  const UniqueHandle file(create(path, CREATE_NEW));
  if (file.valid()) return true;
  if (GetLastError() == ERROR_FILE_EXISTS) return false;
  fail("cannot create", path);
}

}  // namespace tavelio
