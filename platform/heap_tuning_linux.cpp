// glibc's malloc, as Debian has it.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/heap_tuning.h"

namespace tavelio {
namespace {

constexpr std::uintptr_t kMiB = 1 << 20;
constexpr std::uintptr_t kHugePage = 2 * kMiB;

// Asks for huge pages on the heap's padding: one fault then maps 2 MiB
// instead of 4 KiB. On a virtual machine a page fault costs several
// microseconds, and a run over a 1 MB text touches thousands of pages.
// Only the heap as it stands is marked; the padding covers a run's strings.
void use_huge_pages_on_heap() {
  // A block too large for the heap's first pages makes it grow, by the
  // padding as well.
  void* probe = std::malloc(kMiB);
  if (probe == nullptr) return;
  const auto start = reinterpret_cast<std::uintptr_t>(probe);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  std::free(probe);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (end > first + kHugePage) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

void keep_freed_memory_for_reuse() {
  // 32 MiB is the largest mmap threshold glibc takes: blocks up to that size
  // come from the heap, and freed heap memory stays for reuse.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(32 * kMiB));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(256 * kMiB));
  mallopt(M_TOP_PAD, static_cast<int>(64 * kMiB));  // address space only: pages come when touched
  use_huge_pages_on_heap();
}

}  // namespace tavelio
