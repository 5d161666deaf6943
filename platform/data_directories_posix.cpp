#include "platform/data_directories.h"

#include <pwd.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/application_directory.h"
#include "platform/environment.h"

namespace tavelio {
namespace fs = std::filesystem;

namespace {

// $variable when it names an absolute path, else $HOME/fallback.
fs::path base_directory(const EnvironmentLookup& env, const char* variable, const char* fallback) {
  if (const auto value = env(variable); value && fs::path(*value).is_absolute()) return *value;
  const auto home = env("HOME");
  if (!home || !fs::path(*home).is_absolute())
    throw std::runtime_error(std::string("cannot find the home directory for ") + variable + ": HOME is " +
                             (home ? "not an absolute path" : "not set"));
  return fs::path(*home) / fallback;
}

// The environment, with HOME taken from the password database when unset,
// as the shell would.
std::optional<std::string> program_environment(const char* name) {
  auto value = environment_variable(name);
  if (value || std::string_view(name) != "HOME") return value;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir != '\0')
    return std::string(entry->pw_dir);
  return std::nullopt;
}

// Makes `dir` and any missing parent with mode 0700. A failure is left to
// the first file written there, which names it.
void make_private_directories(const fs::path& dir) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!fs::create_directory(*it, ec) || ec) return;
    fs::permissions(*it, fs::perms::owner_all, ec);
  }
}

}  // namespace

DataDirectories choose_data_directories(const ProgramDirectory& program, const EnvironmentLookup& env) {
  // An installer's folder is replaced by an update and removed by an
  // uninstall: the user's files never go there, writable or not.
  if (program.holds_icon && program.writable && !program.installed)
    return {program.dir, program.dir / "cache", program.dir / "icon.ico", true};
  return {base_directory(env, "XDG_DATA_HOME", ".local/share") / "tavelio",
          base_directory(env, "XDG_CACHE_HOME", ".cache") / "tavelio",
          program.dir.parent_path() / "share" / "tavelio" / "icon.ico", false};
}

DataDirectories data_directories() {
  ProgramDirectory program{application_directory()};
  std::error_code ec;
  program.holds_icon = fs::is_regular_file(program.dir / "icon.ico", ec);
  program.writable = access(program.dir.c_str(), W_OK) == 0;
  DataDirectories dirs = choose_data_directories(program, program_environment);
  if (!dirs.beside_program) {
    make_private_directories(dirs.data);
    make_private_directories(dirs.cache);
  }
  return dirs;
}

}  // namespace tavelio
