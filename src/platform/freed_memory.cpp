#include "platform/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kavro {

void mapLargeBlocksApart() {
#if defined(__GLIBC__)
  // glibc's own starting value; setting it is what stops the threshold moving.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void returnFreedMemory() {
#if defined(__GLIBC__)
  // Not only the main arena: the core's answers are decoded on its worker thread.
  malloc_trim(0);
#endif
}

}  // namespace kavro
