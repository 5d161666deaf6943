/*
 * Counts each block the replaced operator new hands out at its usable size and takes it off again
 * on delete, while peak follows the highest total, so that growth is peak less the baseline stored
 * at the last reset.
 */
#include "bench/peak_heap.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> in_use{0}, peak{0}, baseline{0};

void* counted_alloc(std::size_t size) {
  // malloc(0) may return null, which the next line would take for failure.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  const std::size_t now = in_use.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  std::size_t seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once peak is at least now.
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  return p;
}

void counted_free(void* p) noexcept {
  if (!p) return;
  // Read before free, while the block still exists.
  in_use.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace tavelio::bench {

void reset_peak_heap() {
  baseline = in_use.load();
  peak = baseline.load();
}

std::size_t peak_heap_growth() { return peak.load() - baseline.load(); }

}  // namespace tavelio::bench
