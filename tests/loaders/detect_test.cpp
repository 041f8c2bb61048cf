// Loading by file name: detection order, the 15-sample switch, IT refusal, UMX scans and the
// information operations.
#include "tests/loaders/builders.h"

namespace {

// A minimal 31-sample MOD (one empty pattern), the base of several fixtures here.
Bytes small_mod() {
  Bytes b;
  b.text("modname", 20);
  // Each of the 31 sample records is 30 bytes: a 22-byte name, then big-endian length, finetune,
  // volume 64, repeat start and repeat length.
  for (int i = 0; i < 31; i++) b.text("", 22).be16(0).u8(0).u8(64).be16(0).be16(0);
  // Song length 1, one more byte, a 128-entry order table, the M.K. tag and one 1024-byte pattern.
  // Since 20 + 31 × 30 + 2 + 128 = 1080, the tag lands at byte 1080.
  b.u8(1).u8(0).fill(128).raw("M.K.").fill(1024);
  return b;
}

// A minimal S3M with one channel and no samples or patterns.
Bytes small_s3m(const std::string &name = "s3mname") {
  Bytes b;
  // After the 28-byte name, the 0x1A marker and type 16 come two padding bytes, one order, no
  // instruments, no patterns, zero flags and version, and format version 2. Since 28 + 2 + 2 + 12
  // = 44, SCRM lands at byte 44.
  b.text(name, 28).u8(0x1A).u8(16).le16(0).le16(1).le16(0).le16(0).le16(0).le16(0).le16(2);
  // Global volume 64, speed 6 and tempo 125, then the 32 channel settings with only the first in
  // use (255 for the other 31), and finally the single order, pattern 0.
  b.raw("SCRM").u8(64).u8(6).u8(125).u8(0).u8(0).u8(0).fill(10).u8(0).fill(31, 255).u8(0);
  return b;
}

// A UMX package holding a module at the given offset.
Bytes umx(const Bytes &module, size_t offset) {
  Bytes b;
  // to() only pads, so the module starts at whichever is larger, offset or 4.
  b.u8(0xC1).u8(0x83).u8(0x2A).u8(0x9E).to(offset).append(module);
  return b;
}

class DetectTest : public LoaderTest {};

TEST_F(DetectTest, FirstDetectorThatMatchesDecides) {
  Bytes both = small_mod();  // a MOD signature at 1080 and "SCRM" at 44
  const Bytes s3m = small_s3m();
  // Copying the S3M header over the start leaves the MOD tag at 1080 in place, so both detectors
  // match. The S3M result shows that the S3M detector is tried before the MOD one.
  std::copy(s3m.b.begin(), s3m.b.end(), both.b.begin());
  write_file("both.mod", both.b);
  ZODED *m = load_module("both.mod");
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_EQ(m->sample_count, 0) << "loaded as the S3M";
  music_destroy(m);
  MODULE_INFO info;
  EXPECT_EQ(get_module_info("both.mod", &info), 1);
  EXPECT_EQ(info.type, 3);

  Bytes vxm = both;
  const char magic[] = "ZODED 01 module : ";
  // The 18 bytes leave SCRM at 44 and M.K. at 1080 untouched, so type 6 shows that this magic is
  // checked before both.
  std::copy(magic, magic + 18, vxm.b.begin());
  write_file("magic.mod", vxm.b);
  EXPECT_EQ(get_module_info("magic.mod", &info), 1);
  EXPECT_EQ(info.type, 6);

  write_file("plain.mod", small_mod().b);
  m = load_module("plain.mod");
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_EQ(m->sample_count, 31);
  music_destroy(m);
}

TEST_F(DetectTest, FifteenSampleFilesNeedTheSwitch) {
  Bytes old;
  old.text("old", 20);
  // There is no M.K. tag here: 15 records of 30 bytes, then the order data and one pattern.
  for (int i = 0; i < 15; i++) old.text("", 22).be16(0).u8(0).u8(64).be16(0).be16(0);
  old.u8(1).u8(0).fill(128).fill(1024);
  write_file("old.mod", old.b);
  EXPECT_EQ(load_module("old.mod"), nullptr);
  EXPECT_STREQ(error_text, "Unsupported MOD type or unable to open file");
  MODULE_INFO info;
  // With the switch off the same file is unknown. LoaderTest::SetUp clears enable_mod15 before
  // every test.
  EXPECT_EQ(get_module_info("old.mod", &info), -1);
  enable_mod15 = -1;
  ZODED *m = load_module("old.mod");
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_EQ(m->sample_count, 15);
  EXPECT_EQ(m->channel_count, 4);
  music_destroy(m);
  EXPECT_EQ(get_module_info("old.mod", &info), 1);
  EXPECT_EQ(info.type, 1);
  EXPECT_STREQ(info.type_name, "MOD (15 Samples)");
}

TEST_F(DetectTest, ItFilesAreDetectedAndRefused) {
  Bytes it;
  // IMPM is followed by the 26-byte name field that the info call reads back.
  it.raw("IMPM").text("it song", 26).fill(200);
  write_file("song.it", it.b);
  EXPECT_EQ(detect_it("song.it"), 1);
  EXPECT_EQ(load_module("song.it"), nullptr);
  EXPECT_STREQ(error_text, "IT support is not completed yet. Wait a few more versions");
  MODULE_INFO info;
  ASSERT_EQ(get_module_info("song.it", &info), 1);
  EXPECT_EQ(info.type, 5);
  EXPECT_STREQ(info.name, "it song");

  write_file("short.bin", Bytes().raw("IMP").b);
  // The detectors return -1 for a file too short to hold the signature and 0 for a file that
  // cannot be opened.
  EXPECT_EQ(detect_it("short.bin"), -1);
  EXPECT_EQ(find_umx_it("short.bin"), -1);
  EXPECT_EQ(detect_it("missing.it"), 0);
  EXPECT_EQ(find_umx_s3m("missing.umx"), 0);
  EXPECT_EQ(load_module("missing.it"), nullptr);
  EXPECT_STREQ(error_text, "Unsupported MOD type or unable to open file");
}

TEST_F(DetectTest, UmxScansFindModulesWithinTheirWindow) {
  const Bytes s3m = small_s3m();
  const struct {
    size_t at;
    int found;
  } s3m_cases[] = {{100, 100}, {459, 459}, {460, -1}};  // "SCRM" at 144, 503, 504
  for (const auto &c : s3m_cases) {
    write_file("pkg.umx", umx(s3m, c.at).b);
    EXPECT_EQ(find_umx_s3m("pkg.umx"), c.found) << "module at " << c.at;
  }
  Bytes xm;
  xm.raw("Extended Module: ").fill(40);
  const struct {
    size_t at;
    int found;
  } xm_cases[] = {{4, 4}, {503, 503}, {504, -1}};
  for (const auto &c : xm_cases) {
    write_file("pkg.umx", umx(xm, c.at).b);
    EXPECT_EQ(find_umx_xm("pkg.umx"), c.found) << "module at " << c.at;
  }
  Bytes notumx = umx(s3m, 100);
  // Clearing the first tag byte means the file is no longer a package, so the scan gives -1 even
  // though SCRM is within range.
  notumx.b[0] = 0;
  write_file("not.umx", notumx.b);
  EXPECT_EQ(find_umx_s3m("not.umx"), -1);
}

TEST_F(DetectTest, WrappedModulesLoadAndDescribeThemselves) {
  write_file("s3m.umx", umx(small_s3m("wrapped"), 100).b);
  ZODED *m = load_module("s3m.umx");
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_STREQ(m->name, "wrapped");
  music_destroy(m);
  MODULE_INFO info;
  ASSERT_EQ(get_module_info("s3m.umx", &info), 1);
  EXPECT_EQ(info.type, 7);
  EXPECT_STREQ(info.type_name, "Unreal S3M (UMX)");
  EXPECT_STREQ(info.name, "wrapped");

  write_file("early.umx", umx(small_s3m(), 4).b);  // offset 4: "SCRM" at 48 gives 4
  ASSERT_EQ(get_module_info("early.umx", &info), 1);
  EXPECT_EQ(info.type, 7);
  Bytes cut = small_s3m();
  cut.b.erase(cut.b.begin(), cut.b.begin() + 10);  // "SCRM" at 38: offset 0 is not a find
  write_file("tooearly.umx", umx(cut, 4).b);
  EXPECT_EQ(get_module_info("tooearly.umx", &info), -1);

  Bytes it;
  it.raw("IMPM").text("wrapped it", 26).fill(100);
  write_file("it.umx", umx(it, 50).b);
  EXPECT_EQ(load_module("it.umx"), nullptr);
  EXPECT_STREQ(error_text, "IT support is not completed yet. Wait a few more versions");
  ASSERT_EQ(get_module_info("it.umx", &info), 1);
  // A wrapped IT is type 9; wrapped S3M and XM are 7 and 8.
  EXPECT_EQ(info.type, 9);
  EXPECT_STREQ(info.name, "wrapped it");
}

TEST_F(DetectTest, InformationOperationsCheckTheirArguments) {
  // A known error text shows that the null-info call leaves error_text unchanged.
  music_set_error("untouched");
  EXPECT_EQ(get_module_info("anything", nullptr), -1);
  EXPECT_STREQ(error_text, "untouched");
  MODULE_INFO info;
  // 20 is neither 15 nor 31, so the sample count is rejected.
  EXPECT_EQ(get_mod_info("plain.mod", 20, &info), -1);
  EXPECT_STREQ(error_text, "MOD must have 15 or 31 samples");
  EXPECT_EQ(get_s3m_info("missing.s3m", 0, &info), -1);
  EXPECT_STREQ(error_text, "Unable to open missing.s3m");
  // A long path is cut to the message buffer.
  const std::string long_path(200, 'x');
  EXPECT_EQ(get_xm_info(long_path.c_str(), 0, &info), -1);
  // The cut keeps 79 characters and leaves room for the terminator.
  EXPECT_EQ(std::strlen(error_text), 79u);

  Bytes xm;
  xm.raw("Extended Module: ").raw("twenty characters!!!").fill(300);
  write_file("name.xm", xm.b);
  ASSERT_EQ(get_module_info("name.xm", &info), 1);
  EXPECT_EQ(info.type, 4);
  EXPECT_STREQ(info.type_name, "XM");
  EXPECT_STREQ(info.name, "twenty characters!!!") << "20 bytes, terminated by the record";
}

}  // namespace
