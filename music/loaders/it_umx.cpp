// IT modules are recognised and refused (the engine has no IT player); UMX packages are
// scanned for the S3M, XM or IT module they wrap.
#include <cstring>

#include "music/loaders/loader.h"

namespace {

constexpr unsigned char kUmxTag[4] = {0xC1, 0x83, 0x2A, 0x9E};
constexpr int kScanWindows = 500;  // windows start at positions 4 .. 503

// The position of the signature inside a UMX package, -1 if absent, 0 if the file won't open.
int scan_umx(const char *path, const char *signature, int width) {
  Reader r;
  if (!reader_open(&r, path)) return 0;
  unsigned char head[4];
  if (r.block(head, 4) != 4 || std::memcmp(head, kUmxTag, 4) != 0) {
    reader_close(&r);
    return -1;
  }
  int window[17];
  for (int i = 0; i < width; i++) window[i] = r.byte_or_end();
  int found = -1;
  for (int p = 4; p < 4 + kScanWindows && found < 0; p++) {
    bool match = true;
    for (int i = 0; i < width && match; i++) match = window[i] == (unsigned char)signature[i];
    if (match) {
      found = p;
    } else {
      std::memmove(window, window + 1, sizeof(int) * (width - 1));
      window[width - 1] = r.byte_or_end();  // past the end: -1, which matches nothing
    }
  }
  reader_close(&r);
  return found;
}

}  // namespace

int detect_it(const char *path) { return file_has_tag(path, 0, "IMPM", 4, 0); }

int find_umx_s3m(const char *path) {
  const int p = scan_umx(path, "SCRM", 4);
  return p > 0 ? p - 44 : p;  // the tag sits at offset 44 of an S3M module
}

int find_umx_xm(const char *path) { return scan_umx(path, "Extended Module: ", 17); }

int find_umx_it(const char *path) { return scan_umx(path, "IMPM", 4); }

ZODED *load_it(const char *path, int offset) {
  Reader r;
  if (!reader_open(&r, path)) return nullptr;
  ZODED *m = new_module();
  if (!m) {
    reader_close(&r);
    return nullptr;
  }
  r.skip(offset > 0 ? offset : 0);
  r.skip(4);
  r.block(m->name, 26);
  return fail_load(m, &r, "IT support is not completed yet. Wait a few more versions");
}
