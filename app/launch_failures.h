// The window's report of launches that failed: an error block in the
// message pane that names what the desktop's launcher could not open (the
// sound, a pad's copy, the save folder), since the player or the file
// manager that never appears tells the user nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "convert/message_sink.h"
#include "convert/work_files.h"

namespace tavelio {

// The error block of `name`, a file or folder that could not be opened.
std::string open_failed_error(std::string_view name);

// How the block names `path`: from the data directory when it lies there
// ("save/sound.mp3", "save"), else whole.
std::string name_in_pane(const WorkFiles& files, const std::filesystem::path& path);

// While it lives, every launch that fails (platform/pending_launches.h)
// puts its block into `pane` (which posts it to the GUI thread: the
// launcher is reaped on a thread of its own). `files` and `pane` must
// outlive it; its destructor returns once no report into them runs.
class LaunchFailures {
 public:
  LaunchFailures(const WorkFiles& files, MessageSink& pane);
  LaunchFailures(const LaunchFailures&) = delete;
  LaunchFailures& operator=(const LaunchFailures&) = delete;
  ~LaunchFailures();
};

}  // namespace tavelio
