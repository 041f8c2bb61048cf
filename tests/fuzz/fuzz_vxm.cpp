// Fuzz target: read_vxm over a memory-backed packfile (the datafile path's reader), its peak
// heap held to twice the input's size plus 1 MB.
#include <cstdint>
#include <cstring>

#include "tests/fuzz/fuzz_common.h"

namespace {

// Read cursor over the fuzzer's input: every advance below is clamped to what is left, so pos
// never passes size and `size - pos` cannot wrap.
struct Memory {
  const uint8_t *data;
  size_t size, pos;
};

int mem_close(void *) { return 0; }
// The byte comes back as 0..255 (uint8_t promoted to int), so no data byte can be mistaken for
// EOF.
int mem_getc(void *u) {
  Memory *m = static_cast<Memory *>(u);
  return m->pos < m->size ? m->data[m->pos++] : EOF;
}
// Steps the cursor back instead of storing c, so the next getc re-reads the byte already in the
// buffer; at the start there is nothing to step back over and EOF is returned.
int mem_ungetc(int c, void *u) {
  Memory *m = static_cast<Memory *>(u);
  if (m->pos == 0) return EOF;
  m->pos--;
  return c;
}
// Copies min(n, left) bytes and reports that count; e.g. n = 10 with 4 bytes left copies 4,
// returns 4 and leaves pos at size.
long mem_read(void *p, long n, void *u) {
  Memory *m = static_cast<Memory *>(u);
  const size_t left = m->size - m->pos;
  const size_t count = static_cast<size_t>(n) < left ? static_cast<size_t>(n) : left;
  if (count) std::memcpy(p, m->data + m->pos, count);
  m->pos += count;
  return static_cast<long>(count);
}
// The packfile is read-only: putc always fails and write always reports 0 bytes written.
int mem_putc(int, void *) { return EOF; }
long mem_write(const void *, long, void *) { return 0; }
// Seeks only forward from the cursor; a negative offset fails with -1, while an offset past the
// end stops at size and still reports success.
int mem_seek(void *u, int offset) {
  Memory *m = static_cast<Memory *>(u);
  if (offset < 0) return -1;
  const size_t left = m->size - m->pos;
  m->pos += static_cast<size_t>(offset) < left ? static_cast<size_t>(offset) : left;
  return 0;
}
int mem_eof(void *u) {
  Memory *m = static_cast<Memory *>(u);
  return m->pos >= m->size;
}
int mem_error(void *) { return 0; }

// Initialised by position, so the functions must stay in the order of PACKFILE_VTABLE's members:
// close, getc, ungetc, read, putc, write, seek, eof, error.
PACKFILE_VTABLE vtable = {mem_close, mem_getc, mem_ungetc, mem_read, mem_putc,
                          mem_write, mem_seek,  mem_eof,    mem_error};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Memory memory{data, size, 0};
  PACKFILE *f = pack_fopen_vtable(&vtable, &memory);
  if (!f) return 0;
  ZODED *m = nullptr;
  // The heap peak is measured around read_vxm alone, so opening, closing and playing the module do
  // not count against the input's limit.
  fuzz_check_heap(heap_peak_of([&] { m = read_vxm(f); }), size);
  // The packfile is closed before the module is played, so playing cannot read from the input.
  pack_fclose(f);
  fuzz_play_and_destroy(m);
  return 0;
}
