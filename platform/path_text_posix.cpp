/*
 * Copies a name's bytes between text and path unchanged, without checking for UTF-8.
 */
#include "platform/path_text.h"

namespace tavelio {

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(std::string(text)); }

std::string utf8_from_path(const std::filesystem::path& path) { return path.native(); }

}  // namespace tavelio
