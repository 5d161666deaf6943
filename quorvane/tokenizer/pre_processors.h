// The five pre-processors: small rewrites of the text before it is split.
// Each is a pure function; the patterns are built once.
#pragma once

#include <string>

namespace quorvane::pre_processors {

// One space right after every tone mark (? ! ？ ！).
std::string tone_marks(std::string text);
// A hyphen directly followed by a line feed is removed with it.
std::string end_of_line_hyphen(std::string text);
// Every line feed becomes a space.
std::string newline(std::string text);
// The full stop after an abbreviation (Mr. Dr. ...) is removed.
std::string abbreviations(std::string text);
// "M." becomes "Monsieur".
std::string word_sub(std::string text);

}  // namespace quorvane::pre_processors
