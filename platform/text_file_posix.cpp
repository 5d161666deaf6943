// Writing files on POSIX systems: a temporary file made with O_EXCL,
// fsync, then rename over the target.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/path_text.h"
#include "platform/text_file.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace {

// `err` is passed by value because building the message may change errno.
[[noreturn]] void fail(std::string_view what, const fs::path& path, int err) {
  throw FileError(std::string(what) + " " + utf8_from_path(path) + ": " + std::strerror(err), path);
}

// Owns a file descriptor and, until released, the temporary file behind it.
class TempFile {
 public:
  explicit TempFile(const fs::path& target) {
    // The same directory keeps the rename within one file system, where it can be atomic. A bare
    // name such as "a.txt" has no parent and uses the current directory.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      std::string name = target.filename().string();
      name.insert(0, 1, '.');
      name += ".tmp";
      name += std::to_string(rd());
      path_ = dir / name;
      // 0666: the umask decides, as it does for folders and as editors do.
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      // Only a taken name is worth another random number; any other error would come back. No file
      // exists when this throws, so the destructor, which then does not run, has nothing to
      // remove.
      if (fd_ < 0 && errno != EEXIST) fail("cannot create a temporary file for", target, errno);
    }
    if (fd_ < 0) fail("cannot create a temporary file for", target, EEXIST);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    // Reached without a commit when a write, flush, close or rename threw.
    if (!committed_) ::unlink(path_.c_str());
  }

  void write_all(std::string_view bytes, const fs::path& target) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("cannot write", target, errno);
      }
      // write() may take fewer bytes than asked; the loop goes on with the rest.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void commit(const fs::path& target, bool flush) {
    if (flush && ::fsync(fd_) != 0) fail("cannot flush", target, errno);
    const int fd = fd_;
    // Cleared before close(), so that the destructor cannot close the number again after a
    // failure, when another thread may already have been given it.
    fd_ = -1;
    if (::close(fd) != 0) fail("cannot close", target, errno);
    if (::rename(path_.c_str(), target.c_str()) != 0) fail("cannot replace", target, errno);
    // Set only after the rename: from then on the temporary name is gone and the destructor must
    // not unlink it.
    committed_ = true;
  }

 private:
  fs::path path_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace

void replace_through_temporary_file(const fs::path& path, std::string_view bytes, bool flush) {
  TempFile temp(path);
  temp.write_all(bytes, path);
  temp.commit(path, flush);
}

bool create_file_if_absent(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // O_EXCL makes the check and the creation one step, so of two callers racing for a name only
    // one gets true.
    if (errno == EEXIST) return false;
    fail("cannot create", path, errno);
  }
  ::close(fd);
  return true;
}

}  // namespace tavelio
