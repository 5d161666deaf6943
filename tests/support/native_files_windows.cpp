/*
 * Changes files through the Windows API and turns each refusal into an exception carrying the
 * system's last error text. That text has to be fetched before another API call can replace it.
 */
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/path_text.h"
#include "platform/windows_error.h"
#include "tests/support/native_files.h"

namespace tavelio::test::native {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path) {
  throw std::runtime_error(what + " " + utf8_from_path(path) + ": " + last_windows_error_text());
}

}  // namespace

void write_file(const fs::path& path, std::string_view bytes) {
  // Share mode 0 keeps others from opening the file until the handle is closed, and CREATE_ALWAYS
  // empties a file that already exists.
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail("cannot open", path);
  DWORD written = 0;
  const bool ok = bytes.empty() || (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                    written == bytes.size());
  // CloseHandle may change the last error, so the text is saved first; throwing only after the
  // close keeps the handle from leaking.
  const std::string why = ok ? std::string() : last_windows_error_text();
  CloseHandle(h);
  if (!ok) throw std::runtime_error("cannot write " + utf8_from_path(path) + ": " + why);
}

void move_file(const fs::path& from, const fs::path& to) {
  // Without the replace flag the move would fail when `to` already exists.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) fail("cannot move " + utf8_from_path(from) + " to", to);
}

void delete_file(const fs::path& path) {
  if (!DeleteFileW(path.c_str())) fail("cannot delete", path);
}

void set_attribute(const fs::path& path, bool on) {
  // The call sets the attributes as a whole instead of adding one, and FILE_ATTRIBUTE_NORMAL is
  // valid only on its own, which is how read-only is taken off.
  if (!SetFileAttributesW(path.c_str(), on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL))
    fail("cannot change the attributes of", path);
}

}  // namespace tavelio::test::native
