// The datafile walk (see datafile_walk.h for why). It reads the file once, front to back, through
// the same packfile layer Allegro's loaders use, so it sees exactly the bytes they will see.
#include "gui/datafile_walk.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bounds far beyond any real resource or game file; they keep hostile sizes from costing memory.
constexpr long kMaxObjects = 4096;               // objects in one datafile
constexpr long kMaxChunk = 256L * 1024 * 1024;  // bytes of one object
constexpr long kMaxProperty = 64L * 1024;        // bytes of one property
constexpr int kMaxDepth = 8;                     // datafiles nested in datafiles
constexpr long kReadBlock = 64L * 1024;          // a cut file costs no more than it holds

// Where the walk reads from: the file itself, or the bytes of a nested datafile.
struct Source {
  PACKFILE *file;
  const unsigned char *bytes;
  long size;
  long at;
};

bool ReadBytes(Source *s, unsigned char *to, long n) {
  if (s->file) return pack_fread(to, n, s->file) == n;
  if (n > s->size - s->at) return false;
  std::memcpy(to, s->bytes + s->at, n);
  s->at += n;
  return true;
}

bool ReadLong(Source *s, long *value) {
  unsigned char b[4];
  if (!ReadBytes(s, b, 4)) return false;
  *value = static_cast<int>((static_cast<unsigned>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
  return true;
}

// Reads n bytes into `out`, growing it only as the bytes arrive.
bool ReadChunk(Source *s, long n, std::vector<unsigned char> *out) {
  out->clear();
  while (static_cast<long>(out->size()) < n) {
    const long step = std::min(kReadBlock, n - static_cast<long>(out->size()));
    const size_t at = out->size();
    out->resize(at + step);
    if (!ReadBytes(s, out->data() + at, step)) return false;
  }
  return true;
}

// Big-endian fields of an object's data, read the way Allegro's loaders read them.
struct Fields {
  const unsigned char *d;
  long size;
  long at;
  bool Has(long n) const { return n >= 0 && n <= size - at; }
  int Word() {  // signed, as the loaders keep it
    const int v = static_cast<short>((d[at] << 8) | d[at + 1]);
    at += 2;
    return v;
  }
  long Long() {
    const long v = static_cast<int>((static_cast<unsigned>(d[at]) << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3]);
    at += 4;
    return v;
  }
  bool Skip(long long n) {
    if (n < 0 || n > size - at) return false;
    at += static_cast<long>(n);
    return true;
  }
};

// Bytes per pixel of an image depth as datafiles store it (15 and 16 as 5.6.5, 24 and 32 as
// 8.8.8, -32 with alpha); 0 for a depth no loader accepts.
int StoredPixelBytes(int bits) {
  switch (bits) {
    case 8: return 1;
    case 15: case 16: return 2;
    case 24: case 32: return 3;
    case -32: return 4;
    default: return 0;
  }
}

// Bitmaps and the sprites compiled from them: a header, then every pixel.
bool ImageFits(Fields f, bool rle) {
  if (!f.Has(6)) return false;
  const int bytes = StoredPixelBytes(f.Word());
  const int w = f.Word(), h = f.Word();
  if (bytes == 0 || w <= 0 || h <= 0) return false;
  if (rle) return f.Has(4) && f.Skip(f.Long());
  return f.Skip(static_cast<long long>(w) * h * bytes);
}

bool SampleFits(Fields f) {
  if (!f.Has(8)) return false;
  const int bits = f.Word();
  f.Word();  // frequency
  const long len = f.Long();
  const int channels = bits < 0 ? 2 : 1;
  const int depth = bits < 0 ? -bits : bits;
  return (depth == 8 || depth == 16) && len >= 0 && f.Skip(static_cast<long long>(len) * channels * (depth / 8));
}

bool MidiFits(Fields f) {
  if (!f.Has(2)) return false;
  f.Word();  // beat divisions
  for (int track = 0; track < 32; track++)
    if (!f.Has(4) || !f.Skip(f.Long())) return false;
  return true;
}

// One glyph of a font: its size, then its pixels (a bit each when mono, else `bytes` each).
bool GlyphFits(Fields *f, int bytes) {
  if (!f->Has(4)) return false;
  const int w = f->Word(), h = f->Word();
  if (w < 0 || h < 0) return false;
  const long long row = bytes == 0 ? (w + 7) / 8 : static_cast<long long>(w) * bytes;
  return f->Skip(row * h);
}

bool FontFits(Fields f) {
  if (!f.Has(2)) return false;
  const int kind = f.Word();
  constexpr int kOldGlyphs = 95;  // the fixed character set of the older layouts
  if (kind > 0) return f.Skip(static_cast<long long>(kOldGlyphs) * kind);
  if (kind < 0) {
    for (int i = 0; i < kOldGlyphs; i++)
      if (!GlyphFits(&f, 1)) return false;
    return true;
  }
  if (!f.Has(2)) return false;
  const int ranges = f.Word();
  if (ranges <= 0) return false;
  for (int r = 0; r < ranges; r++) {
    if (!f.Has(9)) return false;
    const int flag = f.d[f.at++];
    const int bytes = flag == 1 ? 0 : flag == 8 ? 1 : flag == 15 || flag == 16 ? 2 : flag == 24 ? 3 : flag == 32 ? 4 : -1;
    if (bytes < 0) return false;
    const long start = f.Long(), end = f.Long();
    // Every glyph takes at least 4 bytes, so a range can promise no more glyphs than that allows.
    if (start < 0 || end < start || end - start >= (f.size - f.at) / 4 + 1) return false;
    for (long c = start; c <= end; c++)
      if (!GlyphFits(&f, bytes)) return false;
  }
  return true;
}

// The kinds whose loaders build something from the bytes; every other kind is kept as bytes.
bool ContentFits(int type, const std::vector<unsigned char> &data) {
  const Fields f = {data.data(), static_cast<long>(data.size()), 0};
  switch (type) {
    case DAT_BITMAP: case DAT_C_SPRITE: case DAT_XC_SPRITE: return ImageFits(f, false);
    case DAT_RLE_SPRITE: return ImageFits(f, true);
    case DAT_SAMPLE: return SampleFits(f);
    case DAT_MIDI: return MidiFits(f);
    case DAT_FONT: return FontFits(f);
    default: return true;
  }
}

struct Walker {
  VX_DatafileCheck check;
  void *user;
};

bool PlainAscii(const std::string &s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Walks `count` objects from `s`. Stops at the first fault with its result and the object's
// position in *entry; else VX_WALK_OK with *entry == count.
int WalkObjects(const Walker &w, Source *s, long count, int depth, long *entry) {
  std::vector<unsigned char> chunk;
  std::string name;
  int name_count = 0;
  bool plain = true;
  *entry = 0;
  while (*entry < count) {
    long type = 0;
    if (!ReadLong(s, &type)) return VX_WALK_CUT;
    // A loader reading to the end passes over type 0; Allegro's loaders take DAT_END (which is
    // also what a read past the end gives) as the end of the data and stop short of the count.
    if (type == 0 || type == DAT_END) return VX_WALK_DAMAGED;
    if (type == DAT_PROPERTY) {
      long property = 0, length = 0;
      if (!ReadLong(s, &property) || !ReadLong(s, &length) || length < 0 || length > kMaxProperty ||
          !ReadChunk(s, length, &chunk))
        return VX_WALK_CUT;
      // Allegro ends an object's property list with DAT_END: a property of that type would be
      // lost from the list, with the memory it holds.
      if (property == DAT_END) return VX_WALK_DAMAGED;
      if (property == DAT_NAME) {
        name.assign(chunk.begin(), chunk.end());
        name_count++;
        plain = plain && PlainAscii(name);
      }
      continue;
    }
    long stored = 0, unpacked = 0;
    if (!ReadLong(s, &stored) || !ReadLong(s, &unpacked) || stored < 0 || stored > kMaxChunk ||
        unpacked < -kMaxChunk || unpacked > kMaxChunk)
      return VX_WALK_CUT;
    if (!ReadChunk(s, stored, &chunk)) return VX_WALK_CUT;
    // Allegro reads an object by the second size and skips one by the first: they must agree.
    const bool compressed = unpacked < 0;
    if (!compressed && unpacked != stored) return VX_WALK_DAMAGED;

    // Null data means compressed; an empty chunk's vector may hold no buffer at all.
    static const unsigned char kNoBytes = 0;
    const unsigned char *data = compressed ? nullptr : chunk.empty() ? &kNoBytes : chunk.data();
    VX_DatafileObject object = {static_cast<int>(type), *entry, depth, name.c_str(), name_count, plain ? 1 : 0,
                                data, stored};
    const int verdict = w.check ? w.check(&object, w.user) : VX_CHECK_DEFAULT;
    if (verdict == VX_CHECK_REFUSE) return VX_WALK_REFUSED;
    // Nothing can be said about the inside of a compressed object without unpacking it.
    if (compressed) return VX_WALK_COMPRESSED;
    if (type == DAT_FILE) {
      if (depth + 1 >= kMaxDepth) return VX_WALK_DAMAGED;
      Source inner = {nullptr, chunk.data(), static_cast<long>(chunk.size()), 0};
      long inner_count = 0, inner_entry = 0;
      if (!ReadLong(&inner, &inner_count) || inner_count < 0 || inner_count > kMaxObjects) return VX_WALK_DAMAGED;
      const int result = WalkObjects(w, &inner, inner_count, depth + 1, &inner_entry);
      // A fault deep inside is reported at the object of this file that holds it.
      if (result != VX_WALK_OK) return result == VX_WALK_CUT ? VX_WALK_DAMAGED : result;
    } else if (verdict == VX_CHECK_DEFAULT && !ContentFits(static_cast<int>(type), chunk)) {
      return VX_WALK_DAMAGED;
    }
    name.clear();
    name_count = 0;
    plain = true;
    ++*entry;
  }
  // Allegro's whole-file loader reads objects up to the end of the data, not up to the count:
  // anything after the counted objects would be loaded by it unseen here.
  unsigned char extra;
  return ReadBytes(s, &extra, 1) ? VX_WALK_CUT : VX_WALK_OK;
}

// A file packed as a whole is unpacked through a 4096-byte ring whose copies may reach back
// into bytes the stream never wrote. Allegro zeroes the ring's first 4078 bytes but leaves its
// last 18 as the heap had them, and starts writing at the first of those 18. A copy that reads
// one of them before it is written yields whatever memory held: the bytes of such a file
// differ from one read to the next, so the walk and Allegro's loader that follows it would
// not see the same file (the count and sizes the walk proved could be other numbers for the
// loader). Only the first 18 unpacked bytes can read an unwritten byte; by then all are set.
// A packer never makes such a copy: its search window starts inside the zeroed part.
constexpr int kRing = 4096;
constexpr int kLookahead = 18;

bool PackingIsDeterminate(const char *path) {
  PACKFILE *raw = pack_fopen(path, F_READ);
  if (!raw) return true;  // the packed read that follows fails the same way
  bool sound = true;
  if (pack_mgetl(raw) == F_PACK_MAGIC) {
    std::vector<bool> set(kRing, false);
    std::fill(set.begin(), set.begin() + (kRing - kLookahead), true);
    int at = kRing - kLookahead, made = 0;
    unsigned flags = 0;
    while (sound && made < kLookahead) {
      flags >>= 1;
      if (!(flags & 0x100)) {
        const int c = pack_getc(raw);
        if (c == EOF) break;
        flags = static_cast<unsigned>(c) | 0xff00;
      }
      if (flags & 1) {
        if (pack_getc(raw) == EOF) break;
        set[at] = true;
        at = (at + 1) % kRing;
        made++;
        continue;
      }
      const int lo = pack_getc(raw), hi = pack_getc(raw);
      if (lo == EOF || hi == EOF) break;
      const int from = lo | ((hi & 0xf0) << 4);
      const int length = (hi & 0x0f) + 3;
      for (int k = 0; k < length; k++) {
        if (!set[(from + k) % kRing]) {
          sound = false;
          break;
        }
        set[at] = true;
        at = (at + 1) % kRing;
        made++;
      }
    }
  }
  pack_fclose(raw);
  return sound;
}

}  // namespace

int VX_WalkDatafile(const char *path, VX_DatafileCheck check, void *user, VX_DatafileWalk *walk) {
  VX_DatafileWalk local;
  if (!walk) walk = &local;
  walk->result = VX_WALK_MISSING;
  walk->count = -1;
  walk->entry = 0;
  if (!path) return 0;
  if (!PackingIsDeterminate(path)) {
    walk->result = VX_WALK_NOT_DATAFILE;
    return 0;
  }
  PACKFILE *file = pack_fopen(path, F_READ_PACKED);
  if (!file) return 0;
  Source s = {file, nullptr, 0, 0};
  long magic = 0, count = 0;
  if (!ReadLong(&s, &magic) || magic != DAT_MAGIC || !ReadLong(&s, &count) || count < 0 || count > kMaxObjects) {
    walk->result = VX_WALK_NOT_DATAFILE;
  } else {
    walk->count = count;
    walk->result = WalkObjects(Walker{check, user}, &s, count, 0, &walk->entry);
  }
  pack_fclose(file);
  return walk->result == VX_WALK_OK;
}
