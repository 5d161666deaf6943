#include "platform/application_directory.h"

#include <stdexcept>
#include <system_error>

namespace tavelio {

std::filesystem::path application_directory() {
  std::error_code ec;
  // Linux names the running executable here; the Windows build asks
  // GetModuleFileNameW instead.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("cannot find the program's own path: " + ec.message());
  return exe.parent_path();
}

}  // namespace tavelio
