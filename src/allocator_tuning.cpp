/*
 * Raises glibc's mmap and trim thresholds so big blocks stay heap-allocated.
 */
#include "allocator_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keep_large_blocks_in_heap() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}
