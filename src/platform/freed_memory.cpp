#include "platform/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kavro {

void returnFreedMemory() {
#if defined(__GLIBC__)
  // Every arena's free pages, not only the main one's: the core's answers are decoded on its worker.
  malloc_trim(0);
#endif
}

}  // namespace kavro
