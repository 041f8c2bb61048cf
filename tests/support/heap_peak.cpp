// The heap meter behind heap_peak_of: sanitizer allocator hooks or glibc wrappers.
#include "tests/support/heap_peak.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the count comes from the runtime's allocator hooks, and no malloc family
// is defined in this file.
#define ZIB_METER_HOOKS 1
#elif defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer nothing is metered, and heap_peak_available reports false.
#define ZIB_METER_NONE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIB_METER_HOOKS 1
#elif __has_feature(thread_sanitizer)
#define ZIB_METER_NONE 1
#endif
#endif

namespace {

// in_use can go below zero when f frees blocks that were allocated before metering began. peak
// starts at 0, so the result is never negative.
std::atomic<long> in_use{0}, peak{0};
std::atomic<bool> metering{false};

// Does nothing unless heap_peak_of is running f. fetch_add returns the old total, so now is the
// new total. On failure compare_exchange_weak reloads seen, so the loop ends once peak is at least
// now. For example, with peak at 100 and now at 150, it stores 150.
void count(long delta) {
  if (!metering.load(std::memory_order_relaxed)) return;
  const long now = in_use.fetch_add(delta) + delta;
  long seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
}

}  // namespace

#if defined(ZIB_METER_HOOKS)
// The sanitizer runtime's allocator interface (its header does not ship with every compiler).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
                                              void (*)(const volatile void *));
size_t __sanitizer_get_allocated_size(const volatile void *);
}

namespace {

void on_malloc(const volatile void *, size_t size) { count(static_cast<long>(size)); }
void on_free(const volatile void *p) {
  // A null free is not counted. The size taken away is the size the runtime reports for the block.
  if (p) count(-static_cast<long>(__sanitizer_get_allocated_size(p)));
}

bool install_hooks() {
  // The function-local static installs the hooks once, on the first call, and caches whether the
  // runtime accepted them.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
  return installed;
}

}  // namespace

bool heap_peak_available(void) { return install_hooks(); }

#elif defined(ZIB_METER_NONE)

bool heap_peak_available(void) { return false; }

#else
#include <malloc.h>

extern "C" {
// These are glibc's own entry points, so the wrappers below reach the real allocator without
// calling themselves.
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);

void *malloc(size_t n) {
  void *p = __libc_malloc(n);
  // Counts the usable size, which can exceed n. free takes away the same measure, so the two
  // balance.
  if (p) count(static_cast<long>(malloc_usable_size(p)));
  return p;
}
void *calloc(size_t n, size_t size) {
  void *p = __libc_calloc(n, size);
  if (p) count(static_cast<long>(malloc_usable_size(p)));
  return p;
}
void *realloc(void *old, size_t n) {
  // Read before the call, because realloc may free old.
  const long before = old ? static_cast<long>(malloc_usable_size(old)) : 0;
  void *p = __libc_realloc(old, n);
  if (p) {
    count(static_cast<long>(malloc_usable_size(p)));  // the new block first, then the old goes
    count(-before);
  } else if (n == 0) {
    count(-before);
  }
  return p;
}
void free(void *p) {
  if (!p) return;
  // Counted before __libc_free, since the block's size cannot be read once it is freed.
  count(-static_cast<long>(malloc_usable_size(p)));
  __libc_free(p);
}
}

bool heap_peak_available(void) { return true; }

#endif

size_t heap_peak_of(const std::function<void()> &f) {
  if (!heap_peak_available()) return 0;
  // Resetting both counters makes the result relative to the use at the start. Nested calls would
  // reset the outer measurement.
  in_use = 0;
  peak = 0;
  metering = true;
  f();
  metering = false;
  return static_cast<size_t>(peak.load());
}
