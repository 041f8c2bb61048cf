// The zibmod tool: JSON information, VXM conversion that reproduces itself, silent walks.
#include <cstdlib>

#include "tests/loaders/builders.h"

namespace {

// Runs a command; its standard output and exit status.
std::pair<std::string, int> run(const std::string &command) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return {"", -1};
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

const std::string kZibmod = ZIBMOD_PATH;

// A MOD of one pattern with a few notes and a looped sample; `jump` ends its last row with a
// position jump back to the start, so the song never ends.
Bytes tune_mod(bool jump) {
  Bytes b;
  b.text("tune\x01name", 20);
  for (int i = 0; i < 31; i++)
    b.text("", 22).be16(i == 0 ? 8 : 0).u8(0).u8(64).be16(i == 0 ? 2 : 0).be16(i == 0 ? 4 : 0);
  b.u8(2).u8(0).u8(0).u8(0).fill(126).raw("M.K.");
  for (int row = 0; row < 64; row++)
    for (int c = 0; c < 4; c++) {
      if (row % 8 == 0 && c == 0)
        b.be32(0x01000000u | (428u << 16) | 0x1000u);
      else if (jump && row == 63 && c == 1)
        b.be32(0x00000B00u);
      else
        b.be32(0);
    }
  for (int i = 0; i < 16; i++) b.u8(i * 16);
  return b;
}

class ZibmodTest : public LoaderTest {};

TEST_F(ZibmodTest, InfoPrintsOneJsonLinePerFileAndFailsOnBadOnes) {
  write_file("tune.mod", tune_mod(false).b);
  write_file("junk.bin", Bytes().raw("nothing to see").b);
  const auto [out, status] = run(kZibmod + " info tune.mod junk.bin");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out,
            "{\"file\": \"tune.mod\", \"type\": 2, \"type_name\": \"MOD (31 Samples)\", "
            "\"name\": \"tune\\u0001name\", \"channels\": 4, \"patterns\": 1, \"orders\": 2, "
            "\"samples\": 31, \"instruments\": 0, \"speed\": 6, \"tempo\": 125, "
            "\"global_volume\": 64, \"restart\": 0, \"flags\": 0}\n"
            "{\"file\": \"junk.bin\", \"error\": \"Unsupported MOD type or unable to open file\"}\n");
  EXPECT_EQ(run(kZibmod + " info tune.mod").second, 0);
}

TEST_F(ZibmodTest, ConvertingAVxmFileGivesBackTheSameBytes) {
  std::vector<std::string> inputs = {"tune.mod"};
  write_file("tune.mod", tune_mod(false).b);
  const std::string dir = corpus_dir();
  if (!dir.empty())
    for (const char *f : {"bb__bb2.s3m", "kball-data__music_l-dat_M1_XM.xm", "freedroid-data__starpaws.mod"})
      inputs.push_back(dir + "/" + f);
  for (const std::string &in : inputs) {
    SCOPED_TRACE(in);
    ASSERT_EQ(run(kZibmod + " convert " + in + " first.vxm").second, 0);
    ASSERT_EQ(run(kZibmod + " convert first.vxm second.vxm").second, 0);
    const std::vector<uint8_t> first = read_file("first.vxm");
    EXPECT_GT(first.size(), 68u);
    EXPECT_EQ(first, read_file("second.vxm"));
    // The converted module is the loaded one: same counts and cells.
    ZODED *a = load_module(in.c_str());
    ZODED *b = load_module("first.vxm");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr) << error_text;
    EXPECT_EQ(a->pattern_count, b->pattern_count);
    EXPECT_EQ(a->sample_count, b->sample_count);
    EXPECT_EQ(a->song_length, b->song_length);
    for (int p = 0; p < a->pattern_count; p++)
      EXPECT_EQ(std::memcmp(a->patterns[p].notes, b->patterns[p].notes,
                            sizeof(NOTE_INFO) * a->patterns[p].rows * a->channel_count), 0);
    music_destroy(a);
    music_destroy(b);
  }
  EXPECT_EQ(run(kZibmod + " convert missing.mod out.vxm 2>/dev/null").second, 1);
}

TEST_F(ZibmodTest, WalkReportsDurationRowsAndHowTheSongEnds) {
  write_file("tune.mod", tune_mod(false).b);
  write_file("loop.mod", tune_mod(true).b);
  // Two passes over a 64-row pattern at speed 6, 125 BPM: 768 ticks of 23863 units.
  EXPECT_EQ(run(kZibmod + " walk tune.mod").first,
            "{\"file\": \"tune.mod\", \"duration_seconds\": 15.360, \"ticks\": 768, \"rows\": 128, "
            "\"end\": \"song_end\"}\n");
  const auto [out, status] = run(kZibmod + " walk loop.mod --rows");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.substr(0, 8), "0 0\n0 1\n");
  EXPECT_NE(out.find("\n0 63\n{"), std::string::npos) << "the jump back is where the walk stops";
  EXPECT_NE(out.find("\"rows\": 64, \"end\": \"loop\""), std::string::npos) << out.substr(out.size() - 120);
}

}  // namespace
