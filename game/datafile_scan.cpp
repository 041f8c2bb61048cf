// The game's datafile check on top of the toolkit's walk (see datafile_scan.h).
#include "game/datafile_scan.h"

#include "gui/datafile_walk.h"
#include "music/music.h"

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A read-only PACKFILE over bytes in memory, so a music entry can be tried with the real reader.
struct MemoryFile {
  // Bytes the PACKFILE reads from; they are only borrowed and must outlive it.
  const unsigned char *data;
  long size;
  long at;
};

int MemClose(void *) { return 0; }
int MemGetc(void *u) {
  MemoryFile *m = static_cast<MemoryFile *>(u);
  // Bytes come back as unsigned char values, so a 0xFF byte is never confused with EOF.
  return m->at < m->size ? m->data[m->at++] : EOF;
}
int MemUngetc(int c, void *u) {
  MemoryFile *m = static_cast<MemoryFile *>(u);
  // Steps back over the last byte instead of storing c; since the bytes never change, the next
  // read returns the byte that was there.
  if (m->at == 0) return EOF;
  m->at--;
  return c;
}
long MemRead(void *p, long n, void *u) {
  MemoryFile *m = static_cast<MemoryFile *>(u);
  // Clamped to what remains, and to 0 for a negative n: with size 100, at 90 and n 32, 10 bytes
  // are copied.
  const long k = std::max(0L, std::min(n, m->size - m->at));
  std::memcpy(p, m->data + m->at, k);
  m->at += k;
  return k;
}
int MemPutc(int, void *) { return EOF; }
long MemWrite(const void *, long, void *) { return 0; }
// Only forward seeks within the remaining bytes succeed; anything else returns -1 and leaves the
// position alone.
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

// The order follows PACKFILE_VTABLE: close, getc, ungetc, read, putc, write, seek, eof, error.
const PACKFILE_VTABLE kMemoryVtable = {MemClose, MemGetc, MemUngetc, MemRead, MemPutc,
                                       MemWrite, MemSeek, MemEof,    MemError};

bool MusicLoads(const unsigned char *data, long size) {
  MemoryFile m = {data, size, 0};
  // The PACKFILE points at `m` on this stack frame, so it is closed before the function returns.
  PACKFILE *f = pack_fopen_vtable(&kMemoryVtable, &m);
  if (!f) return false;
  ZODED *module = static_cast<ZODED *>(load_vxm_object(f, size));
  pack_fclose(f);
  if (!module) return false;
  // Only whether the module reads back matters; the loaded module is freed at once.
  music_destroy(module);
  return true;
}

struct Expectations {
  const int *kinds;
  int kind_count;
  bool wrong_kind;  // why the check refused an object: its kind, else its content
};

int CheckEntry(const VX_DatafileObject *object, void *user) {
  Expectations *e = static_cast<Expectations *>(user);
  // The kind check applies only to top-level entries below kind_count; nested objects and any
  // later entries skip it.
  if (object->depth == 0 && object->entry < e->kind_count && object->type != e->kinds[object->entry]) {
    e->wrong_kind = true;
    return VX_CHECK_REFUSE;
  }
  if (object->type == MUSIC_DAT_VXM && object->data) {
    return MusicLoads(object->data, object->size) ? VX_CHECK_ACCEPT : VX_CHECK_REFUSE;
  }
  return VX_CHECK_DEFAULT;
}

}  // namespace

int ScanDatafile(const char *path, const int *kinds, int kind_count, char *message, size_t size) {
  Expectations e = {kinds, kind_count, false};
  VX_DatafileWalk walk;
  // Success needs the walk to pass and the file to hold at least as many entries as there are
  // expected kinds.
  if (VX_WalkDatafile(path, CheckEntry, &e, &walk) && walk.count >= kind_count) return 1;
  if (walk.result == VX_WALK_MISSING) {
    std::snprintf(message, size, "Unable to load \"%s\": the file is missing or damaged", path);
  } else if (walk.result == VX_WALK_NOT_DATAFILE) {
    std::snprintf(message, size, "Unable to load \"%s\": it is not a datafile", path);
  } else if (walk.count < kind_count) {
    std::snprintf(message, size, "\"%s\" holds %ld entries; the game needs %d", path, walk.count, kind_count);
  } else if (walk.result == VX_WALK_REFUSED && e.wrong_kind) {
    std::snprintf(message, size, "Entry %ld of \"%s\" has the wrong kind of object", walk.entry, path);
  } else if (walk.result == VX_WALK_REFUSED || walk.result == VX_WALK_DAMAGED) {
    std::snprintf(message, size, "Entry %ld of \"%s\" is damaged", walk.entry, path);
  } else if (walk.result == VX_WALK_COMPRESSED) {
    std::snprintf(message, size, "Entry %ld of \"%s\" is compressed on its own, which the game cannot check",
                  walk.entry, path);
  } else {
    std::snprintf(message, size, "Unable to load \"%s\": the file is cut short or damaged at entry %ld", path,
                  walk.entry);
  }
  return 0;
}
