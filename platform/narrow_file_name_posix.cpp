#include "platform/narrow_file_name.h"

namespace tavelio {

// A name is bytes to the C library as it is to the program.
std::optional<std::string> narrow_file_name(const std::filesystem::path& path, std::size_t max_bytes) {
  if (path.native().size() > max_bytes) return std::nullopt;
  return path.native();
}

}  // namespace tavelio
