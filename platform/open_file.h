// Handing files to the desktop: the default application of a file, the file
// manager for a directory. The path goes to the launcher as one argument,
// never through a shell.
#pragma once

#include <filesystem>

namespace tavelio {

// Opens `path` with its default application (xdg-open found on PATH here;
// ShellExecute "open" on Windows, `open` on macOS) and waits only until the
// launcher returns. Returns false when no launcher could be started; what
// the application then does is not examined.
bool open_with_default_application(const std::filesystem::path& path);

// Shows the directory in the file manager and returns at once.
bool open_directory(const std::filesystem::path& path);

}  // namespace tavelio
