// Heap use of this program, counted by replacing the global operator new
// and delete (bench/peak_heap.cpp). Any thread.
#pragma once

#include <cstddef>

namespace tavelio::bench {

// Starts a new measurement: the peak becomes the bytes in use now.
void reset_peak_heap();
// The most bytes in use since the last reset, minus those in use at it.
std::size_t peak_heap_growth();

}  // namespace tavelio::bench
