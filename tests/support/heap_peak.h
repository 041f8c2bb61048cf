/* heap_peak.h - the peak heap of one operation, for tests and benchmarks that hold a loader to
 * its memory bound. Counts every allocation of the process (malloc family and operator new, also inside
 * Allegro): through the sanitizer's allocator hooks under AddressSanitizer, else by wrapping
 * glibc's allocator. Single-threaded measurements only. */
#ifndef ZIB_TESTS_SUPPORT_HEAP_PEAK_H
#define ZIB_TESTS_SUPPORT_HEAP_PEAK_H

#include <cstddef>
#include <functional>

// False where no meter can be had (another sanitizer owns the allocator).
bool heap_peak_available(void);
// Peak bytes in use above the use at the start, while f runs. A realloc counts as a new block
// next to the old one until the old is freed, as it may be.
size_t heap_peak_of(const std::function<void()> &f);

#endif
