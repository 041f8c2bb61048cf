// The file input layer: every loader of the engine reads and every VXM writer writes through
// these few calls over Allegro's PACKFILE. Multi-byte readers stop at the first missing byte.
#include "music/music.h"

PACKFILE *open_file(const char *path, const char *mode) { return pack_fopen(path, mode); }

void close_file(PACKFILE *f) {
  if (f) pack_fclose(f);
}

int reopen_at(PACKFILE **f, const char *path, long offset) {
  close_file(*f);
  *f = pack_fopen(path, "r");
  if (!*f) return -1;  // callers see the null file and report it
  return skip_bytes(*f, offset);
}

int skip_bytes(PACKFILE *f, long n) {
  // pack_fseek takes an int: larger skips go in steps (a UMX offset or XM header size may be big).
  while (n > 0x40000000L) {
    if (pack_fseek(f, 0x40000000) != 0) return -1;
    n -= 0x40000000L;
  }
  return pack_fseek(f, static_cast<int>(n));
}

long read_block(void *buf, long n, PACKFILE *f) { return pack_fread(buf, n, f); }

int read_byte(PACKFILE *f) { return pack_getc(f); }

namespace {

// Reads n bytes into one number; big-endian when big is set. -1 at the first missing byte.
long read_number(PACKFILE *f, int n, bool big) {
  unsigned long v = 0;
  for (int i = 0; i < n; i++) {
    const int b = pack_getc(f);
    if (b < 0) return -1;
    v = big ? (v << 8) | static_cast<unsigned>(b) : v | (static_cast<unsigned long>(b) << (8 * i));
  }
  return static_cast<long>(v);
}

}  // namespace

int read_be16(PACKFILE *f) { return static_cast<int>(read_number(f, 2, true)); }
int read_le16(PACKFILE *f) { return static_cast<int>(read_number(f, 2, false)); }
// 32-bit values come back as the int of the same bits, so 0xFFFFFFFF also reads as -1.
int read_be32(PACKFILE *f) {
  const long v = read_number(f, 4, true);
  return v < 0 ? -1 : static_cast<int>(static_cast<unsigned>(v));
}
int read_le32(PACKFILE *f) {
  const long v = read_number(f, 4, false);
  return v < 0 ? -1 : static_cast<int>(static_cast<unsigned>(v));
}

int write_byte(PACKFILE *f, int value) { return pack_putc(value & 0xFF, f) == EOF ? -1 : value; }

int write_le16(PACKFILE *f, int value) {
  if (pack_putc(value & 0xFF, f) == EOF || pack_putc((value >> 8) & 0xFF, f) == EOF) return -1;
  return value;
}

int write_le32(PACKFILE *f, int value) {
  const unsigned v = static_cast<unsigned>(value);
  for (int i = 0; i < 4; i++)
    if (pack_putc(static_cast<int>((v >> (8 * i)) & 0xFF), f) == EOF) return -1;
  return value;
}

long write_block(const void *buf, long n, PACKFILE *f) {
  return pack_fwrite(buf, n, f);
}
