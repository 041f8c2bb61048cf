// Checks a datafile's structure before Allegro loads it (see datafile_scan.h for why).
#include "game/datafile_scan.h"

#include "music/music.h"

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr long kMaxObjects = 4096;
constexpr long kMaxChunk = 256L * 1024 * 1024;
constexpr long kMaxProperty = 64L * 1024;

bool ReadLong(PACKFILE *f, long *value) {
  unsigned char b[4];
  if (pack_fread(b, 4, f) != 4) return false;
  const unsigned long v = (static_cast<unsigned long>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
  *value = static_cast<long>(static_cast<int>(static_cast<unsigned int>(v)));
  return true;
}

int Word(const std::vector<unsigned char> &d, size_t at) {
  return static_cast<short>((d[at] << 8) | d[at + 1]);
}

long Long(const std::vector<unsigned char> &d, size_t at) {
  return static_cast<int>((static_cast<unsigned>(d[at]) << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3]);
}

// A read-only PACKFILE over bytes in memory, so a music entry can be tried with the real reader.
struct MemoryFile {
  const unsigned char *data;
  long size;
  long at;
};

int MemClose(void *) { return 0; }
int MemGetc(void *u) {
  MemoryFile *m = static_cast<MemoryFile *>(u);
  return m->at < m->size ? m->data[m->at++] : EOF;
}
int MemUngetc(int c, void *u) {
  MemoryFile *m = static_cast<MemoryFile *>(u);
  if (m->at == 0) return EOF;
  m->at--;
  return c;
}
long MemRead(void *p, long n, void *u) {
  MemoryFile *m = static_cast<MemoryFile *>(u);
  const long k = std::max(0L, std::min(n, m->size - m->at));
  std::memcpy(p, m->data + m->at, k);
  m->at += k;
  return k;
}
int MemPutc(int, void *) { return EOF; }
long MemWrite(const void *, long, void *) { return 0; }
int MemSeek(void *u, int offset) {
  MemoryFile *m = static_cast<MemoryFile *>(u);
  if (offset < 0 || offset > m->size - m->at) return -1;
  m->at += offset;
  return 0;
}
int MemEof(void *u) {
  MemoryFile *m = static_cast<MemoryFile *>(u);
  return m->at >= m->size;
}
int MemError(void *) { return 0; }

const PACKFILE_VTABLE kMemoryVtable = {MemClose, MemGetc, MemUngetc, MemRead, MemPutc,
                                       MemWrite, MemSeek, MemEof,    MemError};

bool MusicLoads(const std::vector<unsigned char> &data) {
  MemoryFile m = {data.data(), static_cast<long>(data.size()), 0};
  PACKFILE *f = pack_fopen_vtable(&kMemoryVtable, &m);
  if (!f) return false;
  ZODED *module = static_cast<ZODED *>(load_vxm_object(f, static_cast<long>(data.size())));
  pack_fclose(f);
  if (!module) return false;
  music_destroy(module);
  return true;
}

// The header of an uncompressed object promises no more pixels or sound than its chunk holds.
bool ContentFits(long type, const std::vector<unsigned char> &d) {
  if (type == DAT_BITMAP) {
    if (d.size() < 6) return false;
    const int bits = Word(d, 0), w = Word(d, 2), h = Word(d, 4);
    const int bytes = bits == 8 ? 1 : bits == 15 || bits == 16 ? 2 : bits == 24 ? 3 : bits == 32 || bits == -32 ? 4 : 0;
    return bytes > 0 && w > 0 && h > 0 && static_cast<long long>(w) * h * bytes <= static_cast<long long>(d.size()) - 6;
  }
  if (type == DAT_SAMPLE) {
    if (d.size() < 8) return false;
    const int bits = Word(d, 0);
    const long len = Long(d, 4);
    const int channels = bits < 0 ? 2 : 1;
    const int depth = bits < 0 ? -bits : bits;
    return (depth == 8 || depth == 16) && len >= 0 &&
           static_cast<long long>(len) * channels * (depth / 8) <= static_cast<long long>(d.size()) - 8;
  }
  if (type == MUSIC_DAT_VXM) return MusicLoads(d);
  return true;
}

}  // namespace

int ScanDatafile(const char *path, const int *kinds, int kind_count, char *message, size_t size) {
  PACKFILE *f = pack_fopen(path, F_READ_PACKED);
  if (!f) {
    std::snprintf(message, size, "Unable to load \"%s\": the file is missing or damaged", path);
    return 0;
  }
  int ok = 0;
  long magic = 0, count = 0;
  if (!ReadLong(f, &magic) || magic != DAT_MAGIC || !ReadLong(f, &count) || count < 0 || count > kMaxObjects) {
    std::snprintf(message, size, "Unable to load \"%s\": it is not a datafile", path);
  } else if (count < kind_count) {
    std::snprintf(message, size, "\"%s\" holds %ld entries; the game needs %d", path, count, kind_count);
  } else {
    std::vector<unsigned char> chunk;
    long entry = 0;
    bool bad = false;
    while (!bad && entry < count) {
      long type = 0;
      if (!ReadLong(f, &type)) {
        bad = true;
        break;
      }
      if (type == DAT_PROPERTY) {
        long property_type = 0, length = 0;
        bad = !ReadLong(f, &property_type) || !ReadLong(f, &length) || length < 0 || length > kMaxProperty;
        chunk.resize(bad ? 0 : length);
        if (!bad && pack_fread(chunk.data(), length, f) != length) bad = true;
        continue;
      }
      long stored = 0, unpacked = 0;
      if (!ReadLong(f, &stored) || !ReadLong(f, &unpacked) || stored < 0 || stored > kMaxChunk ||
          unpacked < -kMaxChunk || unpacked > kMaxChunk) {
        bad = true;
        break;
      }
      chunk.resize(stored);
      if (pack_fread(chunk.data(), stored, f) != stored) {
        bad = true;
        break;
      }
      if (entry < kind_count && type != kinds[entry]) {
        std::snprintf(message, size, "Entry %ld of \"%s\" has the wrong kind of object", entry, path);
        pack_fclose(f);
        return 0;
      }
      // Compressed objects are left to Allegro: their data cannot be read here.
      if (unpacked >= 0 && (unpacked != stored || !ContentFits(type, chunk))) {
        std::snprintf(message, size, "Entry %ld of \"%s\" is damaged", entry, path);
        pack_fclose(f);
        return 0;
      }
      entry++;
    }
    if (bad)
      std::snprintf(message, size, "Unable to load \"%s\": the file is cut short or damaged at entry %ld", path, entry);
    else
      ok = 1;
  }
  pack_fclose(f);
  return ok;
}
