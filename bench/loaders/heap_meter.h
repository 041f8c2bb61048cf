/* heap_meter.h - counts the heap bytes in use (malloc, calloc, realloc, free and so operator
 * new) so a benchmark can report the peak of one operation. Not available under sanitizers,
 * which own the allocator; heap_meter_available() says so. Single-threaded use only. */
#ifndef ZIB_BENCH_HEAP_METER_H
#define ZIB_BENCH_HEAP_METER_H

#include <cstddef>

bool heap_meter_available(void);
/* Starts a measurement at the current use. */
void heap_meter_start(void);
/* Peak bytes in use above the start since heap_meter_start. */
size_t heap_meter_peak(void);

#endif
