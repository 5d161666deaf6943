// Heap settings for short runs over large texts.
#pragma once

namespace tavelio {

// A command-line run builds a handful of strings as large as its text, one
// after another. By default the C library gives each of them fresh pages
// from the kernel and returns them on free, so every byte written faults a
// page in; this keeps freed memory in the process for the next string. Not
// for the window, which should give back what a job used. glibc's settings
// (heap_tuning_linux.cpp); no effect on Windows, whose C library has no
// such settings (heap_tuning_windows.cpp).
void keep_freed_memory_for_reuse();

}  // namespace tavelio
