// Helpers of the chunker: lengths, cleaning and cutting of tokens. All
// lengths count code points. Pure functions, any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The number of code points of `text` (UTF-8).
std::size_t _len(std::string_view text);

// `text` without the strip-set characters (Unicode white space) at either end.
std::string strip(std::string_view text);

// Drops the tokens made only of punctuation and ASCII white space (the empty
// one too) and strips the others.
std::vector<std::string> _clean_tokens(const std::vector<std::string>& tokens);

// Cuts `the_string` into texts of at most `max_size` code points, at the
// last `delim` within reach, or hard where there is none.
std::vector<std::string> _minimize(std::string_view the_string, std::string_view delim, std::size_t max_size);

}  // namespace quorvane
