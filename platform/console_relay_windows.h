// Standard streams and the console on Windows (program_start.h's side of
// it). Windows only; main thread only, at start and at exit.
#pragma once

#include <cstdio>

namespace tavelio {

// Attaches to the parent's console, if any, and gives each missing standard
// stream (a windowed program started from a console without redirection)
// that console. A stream the parent redirected is left as it is.
void attach_parent_console();

// Puts the three streams in binary mode; then, for standard output and
// error on a console, puts a pipe in their place whose bytes a thread
// writes to the console as UTF-16 text, whole characters at a time. Both
// streams on the console share one pipe, so the console shows their
// writes in the order made. Registers end_console_relay with atexit.
void relay_console_streams();

// Whether stdout or stderr was a console before relay_console_streams.
bool stream_was_console(std::FILE* stream);

// Flushes stdout and stderr, closes the pipe and waits (at most 10 s) for
// the thread to write the rest. Does nothing the second time.
void end_console_relay();

}  // namespace tavelio
