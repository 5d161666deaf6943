#pragma once

#include <filesystem>
#include <string_view>

namespace tavelio {

// Makes the directory `name` in the application directory `app_dir` when
// nothing of that name exists there yet (one level, no parents). Returns
// false, without throwing, when it cannot be made.
bool make_new_dir(const std::filesystem::path& app_dir, std::string_view name);

}  // namespace tavelio
