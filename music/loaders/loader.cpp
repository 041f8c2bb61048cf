// Shared loader helpers: the bounded Reader and the common pieces of every module.
#include "music/loaders/loader.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

// Returned by alloc_error in place of the caller's own message once this reader's memory budget
// has refused a request.
const char kOverBudget[] = "Module needs more memory than its file size allows";

namespace {

// What the allocator really takes for n bytes: a small block carries a header and rounding, a
// large one is mapped in whole pages.
int64_t heap_cost(int64_t n) {
  // A small block costs n plus 32 (100 bytes cost 132); from 128 KiB up it is rounded to whole
  // 4096-byte pages, so 131072 bytes cost 135168.
  return n >= (128 << 10) ? (n + 16 + 4095) / 4096 * 4096 : n + 32;
}

}  // namespace

int Reader::byte_or_end() {
  const int b = f ? read_byte(f) : -1;  // a file that could not be reopened reads as its end
  if (b < 0) {
    eof = true;
    return -1;
  }
  // pos counts only bytes that really arrived, so a read at the end leaves it unchanged.
  pos++;
  return b;
}

int Reader::u8() {
  const int b = byte_or_end();
  // A missing byte reads as 0 with eof set, so a value cut off by the end is padded with zeros and
  // callers check eof rather than the value.
  return b < 0 ? 0 : b;
}

int Reader::le16() {
  const int lo = u8();
  // The low byte is read in its own statement because the two operands of | may be evaluated in
  // any order.
  return lo | (u8() << 8);
}

int Reader::be16() {
  const int hi = u8();
  return (hi << 8) | u8();
}

uint32_t Reader::le32() {
  const uint32_t lo = static_cast<uint32_t>(le16());
  return lo | (static_cast<uint32_t>(le16()) << 16);
}

uint32_t Reader::be32() {
  const uint32_t hi = static_cast<uint32_t>(be16());
  return (hi << 16) | static_cast<uint32_t>(be16());
}

int64_t Reader::block(void *buf, int64_t n) {
  int64_t done = 0;
  char *out = static_cast<char *>(buf);
  while (f && done < n) {
    // Reads in steps of at most 2^30 bytes so each request fits the long that read_block takes.
    const long want = static_cast<long>(n - done > 0x40000000 ? 0x40000000 : n - done);
    const long got = read_block(out + done, want, f);
    if (got > 0) done += got;
    if (got < want) break;
  }
  pos += done;
  if (done < n) {
    eof = true;
    // The unread tail is zeroed so the caller never works on stale buffer contents.
    std::memset(out + done, 0, static_cast<size_t>(n - done));
  }
  return done;
}

void Reader::skip(int64_t n) {
  if (n <= 0) return;
  // Only a known size (0 or more) can flag a skip past the end early; pos still moves by n either
  // way.
  if (!f || (size >= 0 && pos + n > size)) eof = true;
  if (f) skip_bytes(f, static_cast<long>(n));
  pos += n;
}

bool Reader::seek(int64_t offset) {
  if (offset < 0) offset = 0;
  if (size >= 0 && offset > size) offset = size;  // past the end reads as the end
  // Seeking by reopening and skipping forward lets a position be reached behind the current one.
  reopen_at(&f, path, static_cast<long>(offset));
  if (!f) return false;
  pos = offset;
  eof = false;  // a read at a new position starts afresh: an earlier end says nothing about it
  return true;
}

int64_t Reader::remaining() const {
  // With no known size the room is taken as large, but a quarter of the maximum so that sums with
  // it cannot overflow.
  if (size < 0) return INT64_MAX / 4;
  return pos < size ? size - pos : 0;
}

bool Reader::charge(int64_t n) {
  const int64_t file = size >= 0 ? size : pos;
  const int64_t cost = heap_cost(n > 0 ? n : 0);
  // Everything held may not pass twice the file size plus kLoadSlack, with bytes read so far
  // standing in for an unknown size; once refused, over_budget stays set and every later charge
  // fails.
  if (over_budget || held + cost > 2 * file + kLoadSlack) {
    over_budget = true;
    return false;
  }
  held += cost;
  return true;
}

void Reader::refund(int64_t n) { held -= heap_cost(n > 0 ? n : 0); }

void *Reader::alloc(int64_t count, size_t item) {
  if (count < 1) count = 1;  // never a null block for an empty table
  // Stops count * item from overflowing before it is charged.
  if (count > INT64_MAX / 2 / static_cast<int64_t>(item)) {
    over_budget = true;
    return nullptr;
  }
  if (!charge(count * static_cast<int64_t>(item))) return nullptr;
  void *p = std::calloc(static_cast<size_t>(count), item);
  // The charge is given back on failure, so held counts only blocks that exist.
  if (!p) refund(count * static_cast<int64_t>(item));
  return p;
}

const char *alloc_error(const Reader &r, const char *message) {
  return r.over_budget ? kOverBudget : message;
}

bool reader_open(Reader *r, const char *path) {
  r->path = path;
  r->pos = 0;
  r->eof = false;
  r->f = open_file(path, "rb");
  if (!r->f) return false;
  r->size = static_cast<int64_t>(file_size_ex(path));
  return true;
}

void reader_close(Reader *r) {
  close_file(r->f);
  r->f = nullptr;
}

Reader stream_reader(PACKFILE *f) {
  Reader r;
  r.f = f;
  return r;
}

ZODED *new_module(void) {
  ZODED *m = static_cast<ZODED *>(std::calloc(1, sizeof(ZODED)));
  if (!m) music_set_error("Unable to allocate enough memory for ZODED structure");
  return m;
}

ZODED *fail_load(ZODED *m, Reader *r, const char *format, ...) {
  if (r) reader_close(r);
  music_destroy(m);
  va_list args;
  va_start(args, format);
  char text[sizeof error_text];
  // The text is formatted first and then passed as a "%s" argument, so any % it holds is not read
  // as a format.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  music_set_error("%s", text);
  return nullptr;
}

bool alloc_patterns(Reader *r, ZODED *m, int count, int rows, int cells) {
  m->patterns = static_cast<PATTERN_INFO *>(r->alloc(count, sizeof(PATTERN_INFO)));
  if (!m->patterns)
    return fail_load(m, r, "%s",
                     alloc_error(*r, "Unable to allocate enough memory for PATTERN_INFO"));
  m->pattern_count = count;
  // With rows 0 no note tables are made; on a failure fail_load destroys the module with the
  // patterns given so far.
  for (int p = 0; rows > 0 && p < count; p++) {
    m->patterns[p].rows = rows;
    m->patterns[p].notes = static_cast<NOTE_INFO *>(r->alloc(cells, sizeof(NOTE_INFO)));
    if (!m->patterns[p].notes)
      return fail_load(m, r, "%s",
                       alloc_error(*r, "Unable to allocate enough memory for NOTE_INFO"));
  }
  return true;
}

void map_effect_code(NOTE_INFO *cell, int code, const int extended[16]) {
  const int parameter = cell->parameter;
  if (code > 0) {
    cell->effect = code;
    return;
  }
  cell->effect = cell->parameter = 0;
  if (code == 0) return;
  // A negative code maps the parameter's high nibble through extended: parameter 0x3A looks up
  // extended[3] and keeps 0xA as its value.
  const int sub = extended[(parameter >> 4) & 15];
  if (sub == EX_NONE) return;
  cell->effect = FX_EXTENDED;
  cell->parameter = extended_parameter(sub, parameter & 15);
}

void init_sample(SAMPLE *s, int bits, int freq) {
  s->bits = bits;
  s->stereo = 0;
  s->freq = freq;
  s->priority = 192;
  s->param = static_cast<unsigned long>(-1);
}

bool give_empty_data(SAMPLE *s) {
  std::free(s->data);
  s->data = std::calloc(1, 1);
  return s->data != nullptr;
}

void clip_sample_loop(SAMPLE *s, SAMPLE_INFO *info) {
  if (s->loop_end > s->len) s->loop_end = s->len;
  if (s->loop_start > s->loop_end) {
    s->loop_start = 0;
    if (info) info->loop = 0;
  }
  // With length 100, loop 120..150 becomes 0..100 with the loop switched off.
  if (info && info->loop && s->loop_end <= s->loop_start) info->loop = 0;
}

int file_has_tag(const char *path, long offset, const char *tag, int size, int unopened) {
  Reader r;
  if (!reader_open(&r, path)) return unopened;
  char head[32];
  // A longer tag is compared on its first 32 bytes only.
  if (size > static_cast<int>(sizeof head)) size = sizeof head;
  r.skip(offset);
  const int64_t got = r.block(head, size);
  reader_close(&r);
  return got == size && std::memcmp(head, tag, size) == 0 ? 1 : -1;
}

int period_to_note_frequency(int period) {
  // A period of 0 or below gives frequency 0 instead of a division.
  return period > 0 ? static_cast<int>(kAmigaClock / period) : 0;
}
