#include "platform/heap_tuning.h"

namespace tavelio {

// The C runtime's heap on Windows has no such settings.
void keep_freed_memory_for_reuse() {}

}  // namespace tavelio
