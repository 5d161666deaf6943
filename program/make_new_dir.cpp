/*
 * Reports success when anything already has that name, a plain file included; otherwise creates
 * the directory, with errors going to `ec`.
 */
#include "program/make_new_dir.h"

#include <system_error>

#include "platform/path_text.h"

namespace tavelio {

bool make_new_dir(const std::filesystem::path& app_dir, std::string_view name) {
  const auto dir = app_dir / path_from_utf8(name);
  std::error_code ec;
  if (std::filesystem::exists(dir, ec)) return true;
  std::filesystem::create_directory(dir, ec);
  return !ec;
}

}  // namespace tavelio
