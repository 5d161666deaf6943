// The headless subcommands. Each returns the process's exit status: 0 for
// success, 1 for a failure of the work, 2 for bad usage; `convert` also
// kExitSpeechFailed.
#pragma once

#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace tavelio {

// `convert`: both documents were written, but the speech stage made no sound.
inline constexpr int kExitSpeechFailed = 3;

int cli_hangul(const std::vector<std::string_view>& args);
int cli_reading(const std::vector<std::string_view>& args);
int cli_convert(const std::vector<std::string_view>& args);
int cli_changes(const std::vector<std::string_view>& args);
int cli_chunk(const std::vector<std::string_view>& args);
int cli_speak(const std::vector<std::string_view>& args);
int cli_cache(const std::vector<std::string_view>& args);

}  // namespace tavelio
