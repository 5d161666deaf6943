// Standard input typed at a console, and what to say when standard input is
// not UTF-8. A Linux terminal hands over the bytes typed (UTF-8 in a UTF-8
// locale): standard input is read as bytes there, always. A Windows console
// hands over bytes in its input code page (932, Shift_JIS, on a Japanese
// system) and would lose what that code page lacks (Hangul, say): typed
// text is read as text instead. Main thread, after set_up_standard_streams
// (program_start.h).
#pragma once

#include <optional>
#include <string>

namespace tavelio {

// When standard input is a console (Windows): what is typed up to the end
// of input, a Ctrl+Z and Enter, in UTF-8 with "\n" line breaks. Text typed
// before the Ctrl+Z on its line is kept, what follows it is not. Input
// broken off (Ctrl+C) ends there too. Nothing when standard input is no
// console (a file, a pipe; always on Linux): its bytes are the input.
std::optional<std::string> read_console_input();

// What to add to "standard input is not UTF-8" so that the reader can mend
// it: on Windows, with a console whose code page is not UTF-8, that code
// page and chcp 65001 (cmd pipes its own text, echo's for one, in the
// console's code page); empty otherwise.
std::string non_utf8_input_advice();

}  // namespace tavelio
