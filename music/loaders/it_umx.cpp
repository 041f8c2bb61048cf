// IT modules are recognised and refused (the engine has no IT player); UMX packages are
// scanned for the S3M, XM or IT module they wrap.
#include <cstring>

#include "music/loaders/loader.h"

namespace {

constexpr unsigned char kUmxTag[4] = {0xC1, 0x83, 0x2A, 0x9E};
constexpr int kScanWindows = 500;  // windows start at positions 4 .. 503

// The position of the signature inside a UMX package, -1 if absent, 0 if the file won't open.
int scan_umx(const char *path, const char *signature, int width) {
  PACKFILE *f = open_file(path, "rb");
  if (!f) return 0;
  unsigned char head[4];
  if (read_block(head, 4, f) != 4 || std::memcmp(head, kUmxTag, 4) != 0) {
    close_file(f);
    return -1;
  }
  int window[17];
  for (int i = 0; i < width; i++) window[i] = read_byte(f);
  for (int p = 4; p < 4 + kScanWindows; p++) {
    bool match = true;
    for (int i = 0; i < width && match; i++) match = window[i] == (unsigned char)signature[i];
    if (match) {
      close_file(f);
      return p;
    }
    std::memmove(window, window + 1, sizeof(int) * (width - 1));
    window[width - 1] = read_byte(f);  // past the end: -1, which matches nothing
  }
  close_file(f);
  return -1;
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
  PACKFILE *f = open_file(path, "rb");
  if (!f) return nullptr;
  ZODED *m = new_module();
  if (!m) {
    close_file(f);
    return nullptr;
  }
  skip_bytes(f, offset > 0 ? offset : 0);
  skip_bytes(f, 4);
  read_block(m->name, 26, f);
  skip_bytes(f, 2);
  music_set_error("IT support is not completed yet. Wait a few more versions");
  close_file(f);
  music_destroy(m);
  return nullptr;
}
