// A fresh directory for one test, removed with everything in it afterwards.
// Names given as text are UTF-8 on every system (platform/path_text.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavelio::test {

class TempDir {
 public:
  // A new directory in the system's temporary directory whose name starts
  // with `prefix`; only this user may enter it.
  explicit TempDir(std::string_view prefix = "tavelio-test-");
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

void write_bytes(const std::filesystem::path& path, std::string_view bytes);
std::string read_bytes(const std::filesystem::path& path);

}  // namespace tavelio::test
