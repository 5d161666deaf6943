// The program without a command: the window.
#pragma once

#include <filesystem>

#include "program/program_end.h"

namespace tavelio {

// Makes the window and runs it; returns when it is closed. Given a file,
// the window starts with it chosen, as if picked in its file dialog.
ProgramEnd run_window(const std::filesystem::path& file = {});

}  // namespace tavelio
