// A private copy of the application directory (build/dist), so that each
// test has its own working files and save directory.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace tavelio::test {

class DistCopy {
 public:
  DistCopy() {
    std::filesystem::copy(TAVELIO_DIST_DIR, dir_.path(), std::filesystem::copy_options::recursive);
  }
  const std::filesystem::path& dir() const { return dir_.path(); }
  std::string program() const { return (dir_.path() / "tavelio").string(); }

 private:
  TempDir dir_;
};

}  // namespace tavelio::test
