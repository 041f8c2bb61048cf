// Writes the seed corpora of the fuzz targets: the shared corpus modules (when given), their
// VXM conversions, and small modules of every format built here, wrapped and plain.
//   fuzz_seeds OUTDIR [MODULES_DIR]   -> OUTDIR/fuzz_load/*, OUTDIR/fuzz_vxm/*
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "music/music.h"
#include "tools/zibmod/zibmod.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes exactly n bytes, cutting s or padding it with zeros: "ab" with n 4 gives a, b, 0, 0.
void put(Bytes &b, const std::string &s, size_t n) {
  for (size_t i = 0; i < n; i++) b.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}
// Low byte first; only the low 16 bits of v are kept.
void le16(Bytes &b, int v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, giving a little-endian 32-bit value.
void le32(Bytes &b, uint32_t v) {
  le16(b, static_cast<int>(v & 0xFFFF));
  le16(b, static_cast<int>(v >> 16));
}
// High byte first, as the MOD fields below are written.
void be16(Bytes &b, int v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
// Only grows the buffer, so callers can jump to a fixed offset after writing less than it.
void pad_to(Bytes &b, size_t n) {
  if (b.size() < n) b.resize(n, 0);
}

// 31 or 15 samples, one pattern with a note, a loop and a jump; one short sample.
Bytes small_mod(int slots) {
  Bytes b;
  put(b, "seed mod", 20);
  // Each slot has a 22-byte name and then its fields; only slot 0 gets a length and loop, the rest
  // are empty.
  for (int i = 0; i < slots; i++) {
    put(b, "", 22);
    be16(b, i == 0 ? 16 : 0);
    b.push_back(0);
    b.push_back(64);
    be16(b, i == 0 ? 4 : 0);
    be16(b, i == 0 ? 8 : 0);
  }
  // Song length and restart byte, then two order entries; the 126 zeros complete the 128-entry
  // order table.
  b.push_back(2);
  b.push_back(0);
  b.push_back(0);
  b.push_back(0);
  pad_to(b, b.size() + 126);
  // The tag goes only into the 31-slot file; the untagged 15-slot file is why main sets
  // enable_mod15.
  if (slots == 31) put(b, "M.K.", 4);
  // 256 four-byte cells make one pattern of 64 rows by 4 channels; only cells 0 and 9 hold
  // anything.
  for (int i = 0; i < 256; i++) {
    const uint32_t v = i == 0 ? 0x01AC1000u | 0x0C40 : (i == 9 ? 0x00000E63u : 0);
    be16(b, static_cast<int>(v >> 16));
    be16(b, static_cast<int>(v & 0xFFFF));
  }
  // 32 bytes of sample data, a ramp 0, 8, ..., 248.
  for (int i = 0; i < 32; i++) b.push_back(static_cast<uint8_t>(i * 8));
  return b;
}

// One instrument at 144, its data at 224 and one pattern at 240, with a pan table.
Bytes small_s3m() {
  Bytes b;
  put(b, "seed s3m", 28);
  b.push_back(0x1A);
  b.push_back(16);
  le16(b, 0);
  // Per its comment, the third value states one pattern, though the pointer table below lists two
  // entries.
  for (int v : {3, 1, 1, 0, 0x1320, 1}) le16(b, v);  // orders, instruments, patterns, ..., signed
  put(b, "SCRM", 4);
  for (int v : {64, 6, 125, 0xB0, 0, 252}) b.push_back(static_cast<uint8_t>(v));
  pad_to(b, 64);
  // Only the first four channels are enabled; 255 marks the others unused.
  for (int c = 0; c < 32; c++) b.push_back(c < 4 ? static_cast<uint8_t>(c * 4) : 255);
  // The 254 skip marker between two real orders exercises the loader's marker removal.
  for (int o : {0, 254, 0}) b.push_back(static_cast<uint8_t>(o));
  // Pointers are in 16-byte units: 144 / 16 = 9 points the loader at offset 144.
  le16(b, 144 / 16);
  le16(b, 240 / 16);
  for (int c = 0; c < 32; c++) b.push_back(static_cast<uint8_t>(32 | (c & 15)));
  pad_to(b, 144);
  b.push_back(1);
  put(b, "", 12);
  for (int v : {0, 224 / 16, 0}) b.push_back(static_cast<uint8_t>(v));
  le32(b, 16);
  le32(b, 4);
  le32(b, 16);
  for (int v : {48, 0, 0, 1}) b.push_back(static_cast<uint8_t>(v));
  le32(b, 8363);
  // 144 + 76 = 220, so the 4-byte tag ends at 224, where the data pointer (224 / 16 = 14) points;
  // 16 data bytes then end at 240, where the pattern pointer points.
  pad_to(b, 144 + 76);
  put(b, "SCRS", 4);
  for (int i = 0; i < 16; i++) b.push_back(static_cast<uint8_t>(i * 16));
  Bytes pat;
  for (int v : {32 | 64 | 128, 0x45, 1, 40, 4, 0x12, 0, 33, 0x50, 1, 0}) pat.push_back(static_cast<uint8_t>(v));
  // Each row ends in a 0 byte; two filled rows plus 62 empty ones make 64.
  for (int r = 2; r < 64; r++) pat.push_back(0);
  // The stored length counts its own 2 bytes.
  le16(b, static_cast<int>(pat.size() + 2));
  b.insert(b.end(), pat.begin(), pat.end());
  return b;
}

Bytes small_xm() {
  Bytes b;
  put(b, "Extended Module: ", 17);
  put(b, "seed xm", 20);
  b.push_back(0x1A);
  put(b, "seeds", 20);
  le16(b, 0x104);
  le32(b, 276);
  for (int v : {3, 0, 2, 1, 2, 1, 6, 125}) le16(b, v);
  for (int i = 0; i < 256; i++) b.push_back(i == 1 ? 1 : 0);  // order 1 names the extra pattern
  Bytes cells;
  for (int v : {0x80 | 0x1F, 49, 1, 0x40, 14, 0x61, 0x80 | 3, 97, 2, 60, 1, 0, 0, 0x0A, 0x80})
    cells.push_back(static_cast<uint8_t>(v));
  le32(b, 9);
  b.push_back(0);
  le16(b, 4);
  le16(b, static_cast<int>(cells.size()));
  b.insert(b.end(), cells.begin(), cells.end());
  // Instrument 1: two samples (8-bit and 16-bit); instrument 2: none.
  const size_t start = b.size();
  le32(b, 263);
  put(b, "inst", 22);
  b.push_back(0);
  le16(b, 2);
  le32(b, 40);
  // Notes below 48 map to the first sample, the rest to the second.
  for (int n = 0; n < 96; n++) b.push_back(n < 48 ? 0 : 1);
  for (int p = 0; p < 12; p++) {
    le16(b, p * 8);
    le16(b, 64 - p * 4);
  }
  for (int p = 0; p < 12; p++) {
    le16(b, p * 8);
    le16(b, 32);
  }
  for (int v : {4, 2, 1, 0, 2, 0, 0, 1, 7, 1, 1, 2, 3, 4}) b.push_back(static_cast<uint8_t>(v));
  le16(b, 512);
  pad_to(b, start + 263);
  for (int s = 0; s < 2; s++) {
    le32(b, 16);
    le32(b, 4);
    le32(b, 8);
    for (int v : {48, s ? -8 : 8, s ? 16 | 2 : 1, 128, s ? -12 : 0, 0}) b.push_back(static_cast<uint8_t>(v));
    put(b, "smp", 22);
  }
  // The 32 data bytes after the two sample headers.
  for (int i = 0; i < 32; i++) b.push_back(static_cast<uint8_t>(i & 1 ? 0xF0 : 0x10));
  // A second instrument with a 29-byte header and zero samples.
  le32(b, 29);
  put(b, "none", 22);
  b.push_back(0);
  le16(b, 0);
  return b;
}

Bytes small_it() {
  Bytes b;
  put(b, "IMPM", 4);
  put(b, "seed it", 26);
  // Only the magic and title are set; the rest of the 192 bytes stay zero.
  pad_to(b, 192);
  return b;
}

// Four marker bytes, zeros up to offset at, then the module, so the scan must find it at a varying
// offset (120, 60 and 33 in main).
Bytes umx(const Bytes &module, size_t at) {
  Bytes b = {0xC1, 0x83, 0x2A, 0x9E};
  pad_to(b, at);
  b.insert(b.end(), module.begin(), module.end());
  return b;
}

// True whenever the file opens; an empty buffer gives an empty file.
bool write(const std::string &path, const Bytes &b) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
  return true;
}

// Writes path's module as VXM into out; false if it does not load or does not fit the format.
bool convert(const std::string &path, const std::string &out) {
  ZODED *m = load_module(path.c_str());
  if (!m) return false;
  PACKFILE *f = pack_fopen(out.c_str(), "w");
  const bool ok = f && write_vxm(m, f) == 1;
  if (f) pack_fclose(f);
  music_destroy(m);
  // A failed conversion leaves no partial file behind as a seed.
  if (!ok) std::remove(out.c_str());
  return ok;
}

// -1 when stat fails.
off_t file_size(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTDIR [MODULES_DIR]\n");
    return 2;
  }
  install_allegro(SYSTEM_NONE, &errno, atexit);
  // Set as the load fuzz target sets it, so the 15-sample seed loads and converts.
  enable_mod15 = -1;
  const std::string out = argv[1], load_dir = out + "/fuzz_load", vxm_dir = out + "/fuzz_vxm";
  // Errors are ignored, so an existing directory is reused.
  mkdir(out.c_str(), 0755);
  mkdir(load_dir.c_str(), 0755);
  mkdir(vxm_dir.c_str(), 0755);
  const std::vector<std::pair<std::string, Bytes>> own = {
      {"own.mod", small_mod(31)},       {"own15.mod", small_mod(15)},
      {"own.s3m", small_s3m()},         {"own.xm", small_xm()},
      {"own.it", small_it()},           {"own-s3m.umx", umx(small_s3m(), 120)},
      {"own-xm.umx", umx(small_xm(), 60)}, {"own-it.umx", umx(small_it(), 33)},
  };
  int written = 0;
  for (const auto &[name, bytes] : own) {
    const std::string path = load_dir + "/" + name;
    // The bool adds 0 or 1 to the count.
    written += write(path, bytes);
    if (convert(path, vxm_dir + "/" + name + ".vxm")) {
      written++;
      // The VXM file is a seed of the loader as well (detected by its magic).
      const std::string copy = load_dir + "/" + name + ".vxm";
      std::FILE *in = std::fopen((vxm_dir + "/" + name + ".vxm").c_str(), "rb");
      Bytes b;
      for (int c; in && (c = std::fgetc(in)) != EOF;) b.push_back(static_cast<uint8_t>(c));
      if (in) std::fclose(in);
      written += write(copy, b);
    }
  }
  if (argc > 2) {
    const std::string modules = argv[2];
    DIR *dir = opendir(modules.c_str());
    for (dirent *e; dir && (e = readdir(dir));) {
      const std::string name = e->d_name;
      // Skips hidden entries (including . and ..) and any name containing .tsv or .md.
      if (name[0] == '.' || name.find(".tsv") != std::string::npos || name.find(".md") != std::string::npos)
        continue;
      const std::string path = modules + "/" + name;
      // Large modules slow every mutation down: seed with the smaller ones only.
      if (file_size(path) > 160 * 1024) continue;
      Bytes b;
      std::FILE *in = std::fopen(path.c_str(), "rb");
      for (int c; in && (c = std::fgetc(in)) != EOF;) b.push_back(static_cast<uint8_t>(c));
      if (in) std::fclose(in);
      written += write(load_dir + "/" + name, b);
      const std::string vxm = vxm_dir + "/" + name + ".vxm";
      // A conversion larger than 256 KB is removed, like a failed one.
      if (convert(path, vxm) && file_size(vxm) <= 256 * 1024) written++;
      else std::remove(vxm.c_str());
    }
    if (dir) closedir(dir);
  }
  std::printf("%d seed files in %s\n", written, out.c_str());
  return 0;
}
