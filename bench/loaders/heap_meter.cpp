// Heap accounting by wrapping glibc's allocator entry points.
#include "bench/loaders/heap_meter.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under sanitizers the wrappers are compiled out, and heap_meter_available() returns false.
#define ZIB_HEAP_METER 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZIB_HEAP_METER 0
#endif
#endif
#ifndef ZIB_HEAP_METER
#define ZIB_HEAP_METER 1
#endif

namespace {
// in_use is the running total of usable bytes, base is the total at heap_meter_start, and peak is
// the highest total reached since then.
long in_use = 0, base = 0, peak = 0;
}  // namespace

#if ZIB_HEAP_METER
namespace {
void count(long delta) {
  in_use += delta;
  if (in_use > peak) peak = in_use;
}
}  // namespace

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);

void *malloc(size_t n) {
  void *p = __libc_malloc(n);
  // Usable sizes, which can exceed the requested size, are counted so that free subtracts exactly
  // what was added.
  if (p) count(static_cast<long>(malloc_usable_size(p)));
  return p;
}
void *calloc(size_t n, size_t size) {
  void *p = __libc_calloc(n, size);
  if (p) count(static_cast<long>(malloc_usable_size(p)));
  return p;
}
void *realloc(void *old, size_t n) {
  // Only the change in usable size is counted. If a zero-size realloc frees the block and returns
  // null, the old size is taken off.
  const long before = old ? static_cast<long>(malloc_usable_size(old)) : 0;
  void *p = __libc_realloc(old, n);
  if (p) count(static_cast<long>(malloc_usable_size(p)) - before);
  else if (n == 0 && old) count(-before);
  return p;
}
void free(void *p) {
  if (!p) return;
  count(-static_cast<long>(malloc_usable_size(p)));
  __libc_free(p);
}
}
#endif

bool heap_meter_available(void) { return ZIB_HEAP_METER != 0; }

// peak is reset to the current use, so heap_meter_peak reports only the growth since this call.
void heap_meter_start(void) { base = peak = in_use; }

size_t heap_meter_peak(void) { return static_cast<size_t>(peak - base); }
