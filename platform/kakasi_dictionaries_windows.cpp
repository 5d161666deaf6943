/*
 * Points KAKASI at the dictionaries beside the program through two environment variables, and
 * test-opens each one so that a failure surfaces as an exception.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/application_directory.h"
#include "platform/kakasi_dictionaries.h"
#include "platform/narrow_file_name.h"
#include "platform/path_text.h"

namespace tavelio {
namespace {

void use_dictionary(const char* variable, const std::filesystem::path& bundled) {
  // A value already set is left alone, but still has to pass the opening test below.
  if (std::getenv(variable) == nullptr) {
    const auto name = narrow_file_name(bundled);
    if (!name) throw std::runtime_error("KAKASI cannot open its dictionary " + utf8_from_path(bundled) + ": not found, or no name for it in the system's code page");
    _putenv_s(variable, name->c_str());
  }
  // Read back from the environment, so the test covers the very name in force, whether preset or
  // just stored.
  const char* name = std::getenv(variable);
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) throw std::runtime_error(std::string("KAKASI cannot open its dictionary ") + name + " (" + variable + ")");
  std::fclose(file);
}

}  // namespace

void use_bundled_kakasi_dictionaries() {
  const std::filesystem::path dir = application_directory() / L"kakasi";
  use_dictionary("KANWADICTPATH", dir / L"kanwadict");
  use_dictionary("ITAIJIDICTPATH", dir / L"itaijidict");
}

}  // namespace tavelio
