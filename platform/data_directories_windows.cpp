#include "platform/data_directories.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/application_directory.h"
#include "platform/path_text.h"

namespace tavelio {
namespace fs = std::filesystem;
namespace {

// Whether this user may make files in `dir`. Tried rather than read off the
// folder: Windows' access rights (C:\Program Files, a read-only share) are
// no mode bits.
bool may_make_files_in(const fs::path& dir) {
  const fs::path probe = dir / (L".tavelio-write-test-" + std::to_wstring(GetCurrentProcessId()));
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// The user's local application data folder, as the shell knows it (it may
// have been moved), made when missing.
fs::path local_app_data() {
  PWSTR path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path);
  const std::unique_ptr<wchar_t, void (*)(void*)> owned(path, CoTaskMemFree);
  if (FAILED(result) || path == nullptr)
    throw std::runtime_error("cannot find the user's local application data folder (error " +
                             std::to_string(static_cast<unsigned long>(result)) + ")");
  return fs::path(path);
}

}  // namespace

DataDirectories choose_data_directories(const ProgramDirectory& program, const EnvironmentLookup& env) {
  // The installer's folder (%LOCALAPPDATA%\Programs\Tavelio) is the user's
  // to write, yet an update replaces it and an uninstall removes it: the
  // user's files go where a copy in a read-only folder keeps them.
  if (program.holds_icon && program.writable && !program.installed)
    return {program.dir, program.dir / L"cache", program.dir / L"icon.ico", true};
  const std::optional<std::string> local = env("LOCALAPPDATA");
  if (!local || !path_from_utf8(*local).is_absolute())
    throw std::runtime_error("no folder for Tavelio's files: " + utf8_from_path(program.dir) +
                             (program.installed ? " is the installer's" : " cannot be written") +
                             ", and the local application data folder is unknown");
  const fs::path data = path_from_utf8(*local) / L"Tavelio";
  return {data, data / L"cache", program.dir / L"icon.ico", false};
}

DataDirectories data_directories() {
  ProgramDirectory program{application_directory()};
  std::error_code ec;
  program.holds_icon = fs::is_regular_file(program.dir / L"icon.ico", ec);
  program.writable = may_make_files_in(program.dir);
  // The mark the installer leaves (cmake/tavelio_installer.nsi.in).
  program.installed = fs::is_regular_file(program.dir / L"uninstall.exe", ec);
  // LOCALAPPDATA answered from the known folder, never from the environment.
  const EnvironmentLookup known_folders = [](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) != "LOCALAPPDATA") return std::nullopt;
    return utf8_from_path(local_app_data());
  };
  DataDirectories dirs = choose_data_directories(program, known_folders);
  if (!dirs.beside_program) {
    fs::create_directories(dirs.data, ec);
    fs::create_directories(dirs.cache, ec);
  }
  return dirs;
}

}  // namespace tavelio
