/*
 * Changes files through plain POSIX calls and turns each refusal into an exception. fail takes the
 * reason from errno, so it has to run before another system call can overwrite that value.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/unique_fd.h"
#include "tests/support/native_files.h"

namespace tavelio::test::native {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

void write_file(const fs::path& path, std::string_view bytes) {
  const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valid()) fail("cannot open", path);
  // write may take fewer bytes than asked, so the loop drops what was written and goes on with the
  // rest. EINTR means that nothing was written yet, and the same bytes are tried again.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("cannot write", path);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void move_file(const fs::path& from, const fs::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) fail("cannot rename " + from.string() + " to", to);
}

void delete_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) fail("cannot delete", path);
}

void set_attribute(const fs::path& path, bool on) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) fail("cannot read the mode of", path);
  // Only the owner's execute bit changes. The mask below removes the file type that stat reports
  // along with the permissions: 0100644 turned on becomes 0100744, and chmod gets 0744.
  const mode_t mode = on ? (st.st_mode | S_IXUSR) : (st.st_mode & ~S_IXUSR);
  if (::chmod(path.c_str(), mode & 07777) != 0) fail("cannot change the mode of", path);
}

}  // namespace tavelio::test::native
