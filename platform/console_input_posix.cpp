/*
 * Gives constant empty answers without looking at standard input at all.
 */
#include "platform/console_input.h"

namespace tavelio {

std::optional<std::string> read_console_input() { return std::nullopt; }

std::string non_utf8_input_advice() { return {}; }

}  // namespace tavelio
