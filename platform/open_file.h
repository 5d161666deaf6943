// Handing files to the desktop: the default application of a file, the file
// manager for a directory. The path goes to the launcher as one argument,
// never through a shell.
//
// Both start the launcher and return at once: on Linux xdg-open may stay
// until the player or the file manager ends, and the window must not wait
// for that. A thread of this unit reaps the launcher when it ends. Any
// thread may call.
#pragma once

#include <filesystem>

namespace tavelio {

// Opens `path` with its default application (xdg-open found on PATH on
// Linux, ShellExecute "open" on Windows). Returns false when no
// launcher could be started (and says why on standard error). A launcher
// that reports a failure as it ends (xdg-open's non-zero status: no
// application set for the file) is told of on standard error too. Either
// failure also goes to the report of pending_launches.h. What the
// application then does is not examined.
bool open_with_default_application(const std::filesystem::path& path);

// Shows the directory in the file manager.
bool open_directory(const std::filesystem::path& path);

}  // namespace tavelio
