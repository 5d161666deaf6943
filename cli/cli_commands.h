// The headless subcommands. Each returns the process's exit status: 0 for
// success, 1 for a failure of the work, 2 for bad usage; `convert` also
// kExitSpeechFailed. `stop` asks the work to end early (a termination
// signal); the commands that read a short while ignore it.
#pragma once

#include <stop_token>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace tavelio {

// `convert`: both documents were written, but the speech stage made no sound.
inline constexpr int kExitSpeechFailed = 3;

int cli_hangul(const std::vector<std::string_view>& args, std::stop_token stop);
int cli_reading(const std::vector<std::string_view>& args, std::stop_token stop);
int cli_convert(const std::vector<std::string_view>& args, std::stop_token stop);
int cli_changes(const std::vector<std::string_view>& args, std::stop_token stop);
int cli_chunk(const std::vector<std::string_view>& args, std::stop_token stop);
int cli_speak(const std::vector<std::string_view>& args, std::stop_token stop);
int cli_cache(const std::vector<std::string_view>& args, std::stop_token stop);

}  // namespace tavelio
