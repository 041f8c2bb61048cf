// Loader memory: one load's peak heap stays within twice the file's size plus 1 MB, for the
// real corpus and for files crafted to make a loader allocate far more than they hold.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "tests/loaders/builders.h"
#include "tests/support/heap_peak.h"

namespace {

constexpr size_t kSlack = 1024 * 1024;

size_t allowance(size_t file_size) { return 2 * file_size + kSlack; }

// Loads (and describes) the file once under the meter; the module, if any, is destroyed inside.
size_t load_peak(const std::string &path, bool *loaded) {
  return heap_peak_of([&] {
    MODULE_INFO info;
    get_module_info(path.c_str(), &info);
    ZODED *m = load_module(path.c_str());
    *loaded = m != nullptr;
    music_destroy(m);
  });
}

class LoaderMemory : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    if (!heap_peak_available()) GTEST_SKIP() << "no heap meter in this build";
  }
};

TEST_F(LoaderMemory, CorpusStaysWithinTwiceTheFileSize) {
  const std::string dir = corpus_dir();
  if (dir.empty()) GTEST_SKIP() << "shared corpus not found";
  DIR *d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  std::map<std::string, std::pair<double, std::string>> worst;  // extension -> ratio, file
  int files = 0;
  for (dirent *e; (e = readdir(d));) {
    const std::string name = e->d_name;
    const bool listing = name.find(".tsv") != std::string::npos || name.find(".md") != std::string::npos;
    if (name[0] == '.' || listing) continue;
    const std::string path = dir + "/" + name;
    const size_t size = read_file(path).size();
    bool loaded = false;
    const size_t peak = load_peak(path, &loaded);
    EXPECT_LE(peak, allowance(size)) << name;
    const std::string ext = name.substr(name.rfind('.') + 1);
    const double ratio = static_cast<double>(peak) / static_cast<double>(allowance(size));
    if (ratio > worst[ext].first) worst[ext] = {ratio, name};
    files++;
  }
  closedir(d);
  EXPECT_GT(files, 0);
  for (auto &w : worst)
    std::printf("  largest peak / allowance for .%s: %.3f (%s)\n", w.first.c_str(), w.second.first,
                w.second.second.c_str());
}

// ---- Crafted files: each describes far more than it holds. ----

const char kOverBudget[] = "Module needs more memory than its file size allows";

// An S3M whose instrument parapointers all name one header claiming 0x7FFFFFFF points, padded
// to `size` bytes: every instrument would copy the same data.
Bytes s3m_shared_sample(int instruments, size_t size) {
  Bytes b;
  b.text("shared", 28).u8(0x1A).u8(16).le16(0).le16(1).le16(instruments).le16(0).le16(0);
  b.le16(0x1320).le16(1).raw("SCRM").u8(64).u8(6).u8(125).u8(0xB0).u8(0).u8(0).fill(10);
  b.u8(0).u8(8).fill(30, 255).u8(0);
  const size_t header = (b.size() + 2 * instruments + 15) / 16 * 16;
  for (int i = 0; i < instruments; i++) b.le16(static_cast<int>(header / 16));
  b.to(header);
  const uint32_t data = static_cast<uint32_t>(header / 16 + 5);
  b.u8(1).text("f", 12).u8(data >> 16).u8(data & 255).u8((data >> 8) & 255);
  b.le32(0x7FFFFFFF).le32(0).le32(0).u8(64).u8(0).u8(0).u8(0).le32(8363).fill(12);
  b.text("s", 28).raw("SCRS");
  return b.to(size);
}

// An S3M of 32 enabled channels whose orders name patterns 0..253 and holds none of them.
Bytes s3m_empty_patterns() {
  Bytes b;
  b.text("orders", 28).u8(0x1A).u8(16).le16(0).le16(254).le16(0).le16(0).le16(0);
  b.le16(0x1320).le16(2).raw("SCRM").u8(64).u8(6).u8(125).u8(0xB0).u8(0).u8(0).fill(10);
  for (int c = 0; c < 32; c++) b.u8(c & 15);
  for (int o = 0; o < 254; o++) b.u8(o);
  return b;
}

// An S3M header claiming 65535 instruments and patterns with no room for their tables.
Bytes s3m_huge_counts() {
  Bytes b;
  b.text("counts", 28).u8(0x1A).u8(16).le16(0).le16(1).le16(0xFFFF).le16(0xFFFF).le16(0);
  b.le16(0x1320).le16(2).raw("SCRM").u8(64).u8(6).u8(125).u8(0xB0).u8(0).u8(0).fill(10);
  return b.fill(32, 0).u8(0).fill(100);
}

Bytes xm_header(int channels, int patterns, int instruments) {
  Bytes b;
  b.raw("Extended Module: ").text("crafted", 20).u8(0x1A).text("t", 20).le16(0x104);
  b.le32(276).le16(1).le16(0).le16(channels).le16(patterns).le16(instruments);
  return b.le16(1).le16(6).le16(125).fill(256);
}

// 256 patterns of 256 rows by 64 channels, each a 9-byte header without data.
Bytes xm_empty_patterns() {
  Bytes b = xm_header(64, 256, 0);
  for (int p = 0; p < 256; p++) b.le32(9).u8(0).le16(256).le16(0);
  return b;
}

// One instrument with `count` sample headers, of which the file holds `held` (all empty).
Bytes xm_sample_headers(int count, int held) {
  Bytes b = xm_header(2, 0, 1);
  const size_t start = b.size();
  b.le32(263).text("i", 22).u8(0).le16(count).le32(40).fill(96);
  for (int p = 0; p < 24; p++) b.le16(p * 4).le16(32);
  b.u8(2).u8(0).fill(8).u8(1).u8(0).fill(4).le16(0).to(start + 263);
  for (int i = 0; i < held; i++)
    b.le32(0).le32(0).le32(0).u8(64).u8(0).u8(0).u8(128).u8(0).u8(0).text("s", 22);
  return b;
}

// A 64-channel MOD with 64 full patterns: four file bytes per 20-byte cell.
Bytes mod_wide_patterns() {
  Bytes b;
  b.text("wide", 20);
  for (int i = 0; i < 31; i++) b.fill(22).be16(0).u8(0).u8(64).be16(0).be16(1);
  b.u8(64).u8(0);
  for (int o = 0; o < 128; o++) b.u8(o < 64 ? o : 0);
  b.raw("64CH");
  for (int i = 0; i < 64 * 64 * 64; i++) b.be32(0x01AC0000u | 0x0C20);
  return b;
}

// A MOD whose 31 samples claim 128 KB each, with no sample data at all.
Bytes mod_missing_samples() {
  Bytes b;
  b.text("missing", 20);
  for (int i = 0; i < 31; i++) b.fill(22).be16(0xFFFF).u8(0).u8(64).be16(0).be16(1);
  b.u8(1).u8(0).fill(128).raw("M.K.");
  return b.fill(64 * 4 * 4);
}

Bytes vxm_header(int orders, int patterns, int channels, int samples) {
  Bytes b;
  b.raw("ZODED 01 module : ").text("crafted", 28).le16(0);
  b.le16(orders).le16(patterns).le16(channels).le16(0).le16(samples);
  b.le16(6).le16(125).le16(64).le16(0).le16(FLAG_XM | FLAG_LINEAR);
  b.fill(channels, 128);
  return b.fill(orders);
}

// VXM patterns of 256 rows by 64 channels whose columns are runs of empty cells only.
Bytes vxm_empty_patterns(int patterns) {
  Bytes b = vxm_header(1, patterns, 64, 0);
  for (int p = 0; p < patterns; p++) {
    b.le16(256);
    for (int column = 0; column < 5; column++) b.fill((256 * 64 + 126) / 127, 0x7F);
  }
  return b;
}

// A VXM sample claiming 0x7FFFFFFF points whose stream ends after `held` bytes of them.
Bytes vxm_huge_sample(size_t held) {
  Bytes b = vxm_header(1, 0, 1, 1);
  b.le32(0x7FFFFFFF).le32(0).le32(0).fill(4).u8(64).u8(128).u8(0).le16(128).u8(8).u8(0);
  return b.fill(held, 0x80);
}

// The file wrapped in a UMX package at offset 100.
Bytes umx(const Bytes &module) {
  Bytes b;
  b.u8(0xC1).u8(0x83).u8(0x2A).u8(0x9E).to(100);
  return b.append(module);
}

TEST_F(LoaderMemory, CraftedFilesStayWithinTwiceTheFileSize) {
  struct Case {
    const char *name;
    Bytes file;
    const char *error;  // null: the module loads
  };
  const Case cases[] = {
      {"s3m: 1000 instruments share one 0x7FFFFFFF sample", s3m_shared_sample(1000, 256 << 10),
       kOverBudget},
      {"s3m: orders name 254 patterns the file lacks", s3m_empty_patterns(), kOverBudget},
      {"s3m: 65535 instruments and patterns in a short file", s3m_huge_counts(),
       "S3M file is truncated"},
      {"xm: 256 empty patterns of 256 rows x 64 channels", xm_empty_patterns(), kOverBudget},
      {"xm: the same inside a UMX package", umx(xm_empty_patterns()), kOverBudget},
      {"xm: 20000 empty sample headers", xm_sample_headers(20000, 20000), kOverBudget},
      {"xm: 65535 sample headers claimed, 3 held", xm_sample_headers(65535, 3), nullptr},
      {"mod: 64 channels x 64 patterns", mod_wide_patterns(), kOverBudget},
      {"mod: 31 samples of 128 KB, no data", mod_missing_samples(), kOverBudget},
      {"vxm: 200 empty patterns of 256 rows x 64 channels", vxm_empty_patterns(200), kOverBudget},
      {"vxm: two of them load", vxm_empty_patterns(2), nullptr},
      {"vxm: a 0x7FFFFFFF sample ending after 3 MB", vxm_huge_sample(3 << 20),
       "Module data ends early"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write_file("crafted.bin", c.file.b);
    music_set_error("%s", "");
    bool loaded = false;
    const size_t peak = load_peak(path, &loaded);
    EXPECT_LE(peak, allowance(c.file.size())) << peak << " bytes for a file of " << c.file.size();
    std::printf("  %-52s %8zu bytes: peak %9zu, %.3f of the allowance\n", c.name, c.file.size(),
                peak, static_cast<double>(peak) / static_cast<double>(allowance(c.file.size())));
    if (c.error) {
      EXPECT_FALSE(loaded);
      EXPECT_STREQ(error_text, c.error);
    } else {
      EXPECT_TRUE(loaded) << error_text;
    }
  }
}

}  // namespace
