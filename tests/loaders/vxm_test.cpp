// The engine's own format: sections, runs, samples, limits, damaged streams, the datafile path.
#include <cstdlib>

#include "tests/loaders/builders.h"

namespace {

// Aggregate order is length, bits, loop_start, loop_end, loop, data, which the brace-initialised
// samples in the tests rely on; length counts sample points, not bytes.
struct VxmSample {
  uint32_t length;
  int bits = 8;
  uint32_t loop_start = 0, loop_end = 0;
  int loop = 0;
  std::vector<uint8_t> data;  // (length * bits) / 8 bytes
};

// A VXM stream: header, pans, orders, instruments, samples; patterns are appended raw.
Bytes vxm_stream(int channels, std::vector<int> orders, int patterns, int flags, int instruments,
                 const std::vector<VxmSample> &samples, const char *magic = "ZODED 01 module : ") {
  // The 18-byte magic is written first; a replacement magic of the same length leaves every later
  // field at its usual offset.
  Bytes v;
  v.raw(magic).text("Test tune", 28).le16(0);
  v.le16(static_cast<int>(orders.size())).le16(patterns).le16(channels).le16(instruments);
  v.le16(static_cast<int>(samples.size())).le16(6).le16(125).le16(64).le16(0).le16(flags);
  // Channel c gets pan c × 10, so channel 1 reads back as 10.
  for (int c = 0; c < channels; c++) v.u8(c * 10);
  for (int o : orders) v.u8(o);
  // Each instrument has a 96-byte note-to-sample map (n % 3, so note 4 maps to sample 1), 12
  // volume envelope points (position p × 10, value 64 − p, so point 2 is (20, 62)), five envelope
  // setting bytes, 12 pan points, five more bytes and a 16-bit 500 that reads back as the
  // fade-out.
  for (int i = 0; i < instruments; i++) {
    for (int n = 0; n < 96; n++) v.u8(n % 3);
    for (int p = 0; p < 12; p++) v.le16(p * 10).le16(64 - p);
    v.u8(4).u8(1).u8(2).u8(0).u8(3);
    for (int p = 0; p < 12; p++) v.le16(p * 5).le16(32);
    v.u8(2).u8(0).u8(1).u8(0).u8(1).le16(500);
  }
  // The length is always written; a zero length ends the record, so the loader must treat such a
  // sample as empty without reading loop fields or data.
  for (const VxmSample &s : samples) {
    v.le32(s.length);
    if (s.length == 0) continue;
    // 0xFE as a signed byte is −2, the relative note the first test expects.
    v.le32(s.loop_start).le32(s.loop_end).u8(1).u8(2).u8(3).u8(4).u8(40).u8(128).u8(0xFE);
    v.le16(8363).u8(s.bits).u8(s.loop);
    // The data is appended as given and never checked against length, so tests can supply data
    // that does not match the length or bit depth.
    v.b.insert(v.b.end(), s.data.begin(), s.data.end());
  }
  return v;
}

// One pattern whose columns are all empty except the ones given as raw column bytes.
Bytes vxm_pattern(int rows, int cells, std::vector<Bytes> columns) {
  // A pattern is a 16-bit row count followed by five columns of cells (rows × channels each). The
  // tests put notes in column 0, samples in column 1, effects in column 3 and parameters in column
  // 4.
  Bytes p;
  p.le16(rows);
  for (size_t k = 0; k < 5; k++) {
    if (k < columns.size() && !columns[k].b.empty()) {
      p.append(columns[k]);
      continue;
    }
    // An empty column is a chain of bytes of at most 127 each, one per run of empty cells: 256
    // cells give 127, 127, 2.
    for (int left = cells; left > 0; left -= 127) p.u8(left > 127 ? 127 : left);
  }
  return p;
}

// The file is closed whether or not read_vxm succeeds; on failure the result is null and
// error_text holds the reason.
ZODED *read_bytes(const Bytes &v, const char *name = "stream.vxm") {
  write_file(name, v.b);
  PACKFILE *f = open_file(name, "rb");
  ZODED *m = read_vxm(f);
  close_file(f);
  return m;
}

class VxmTest : public LoaderTest {};

TEST_F(VxmTest, ReadsEverySectionRunsAndSampleKinds) {
  std::vector<VxmSample> samples(3);
  samples[0].length = 0;
  samples[1] = {4, 8, 1, 3, LOOP_ON, {1, 2, 3, 4}};
  samples[2] = {2, 16, 0, 9, LOOP_ON, {0x10, 0x20, 0x30, 0x40}};  // loop end beyond 2 points
  Bytes v = vxm_stream(2, {1, 0, 1}, 2, 0, 1, samples);
  // Pattern 0: 2 rows x 2 channels; note column holds periods 428, 0 (run), -1 (note cut).
  v.append(vxm_pattern(2, 4, {Bytes().u8(0x81).le16(428).u8(2).u8(0x81).le16(0xFFFF),
                              Bytes().u8(0x84).u8(1).u8(2).u8(3).u8(4),
                              {}, Bytes().u8(3).u8(0x81).u8(14),
                              Bytes().u8(0x84).le16(0x130).le16(0).le16(7).le16(255)}));
  // Two cells cover the single row of both channels, so every column is empty runs.
  v.append(vxm_pattern(1, 2, {}));
  ZODED *m = read_bytes(v);
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_STREQ(m->name, "Test tune");
  EXPECT_EQ(m->channel_count, 2);
  EXPECT_EQ(m->channel_pan[1], 10);
  EXPECT_EQ(m->song_length, 3);
  EXPECT_EQ(m->orders[0], 1);
  EXPECT_EQ(m->orders[3], 0);
  ASSERT_EQ(m->instrument_count, 1);
  EXPECT_EQ(m->instruments[0].note_sample[4], 1);
  EXPECT_EQ(m->instruments[0].vol_env_pos[2], 20);
  EXPECT_EQ(m->instruments[0].vol_env_value[2], 62);
  EXPECT_EQ(m->instruments[0].vol_sustain_start, 2);
  EXPECT_EQ(m->instruments[0].vol_sustain_end, 2);
  EXPECT_EQ(m->instruments[0].pan_sustain_end, 1);
  EXPECT_EQ(m->instruments[0].fadeout, 500);

  ASSERT_EQ(m->sample_count, 3);
  EXPECT_EQ(m->samples[0].len, 0u);
  EXPECT_EQ(m->samples[0].bits, 0);
  EXPECT_NE(m->samples[0].data, nullptr);
  EXPECT_EQ(m->sample_info[1].relative_note, -2);
  EXPECT_EQ(m->sample_info[1].tuning, 8363);
  EXPECT_EQ(m->samples[1].loop_end, 3u);
  EXPECT_EQ(static_cast<uint8_t *>(m->samples[1].data)[3], 4);
  EXPECT_EQ(m->samples[2].bits, 16);
  EXPECT_EQ(m->samples[2].len, 2u);
  EXPECT_EQ(m->samples[2].loop_end, 2u) << "the voice's loop stays inside the sample";
  EXPECT_EQ(m->sample_info[2].loop_end, 9) << "the record keeps what was read";
  // The 16-bit sample keeps its four bytes as read: 2 points × 16 bits.
  EXPECT_EQ(static_cast<uint8_t *>(m->samples[2].data)[3], 0x40);
  for (int i = 0; i < 3; i++) EXPECT_EQ(m->samples[i].freq, 1000);

  ASSERT_EQ(m->pattern_count, 2);
  EXPECT_EQ(cell(m, 0, 0, 0).note, 8363);
  EXPECT_EQ(cell(m, 0, 0, 1).note, 0);
  EXPECT_EQ(cell(m, 0, 1, 1).note, NOTE_CUT);
  EXPECT_EQ(cell(m, 0, 1, 1).sample, 4);
  EXPECT_EQ(cell(m, 0, 1, 1).effect, 14);
  EXPECT_EQ(cell(m, 0, 0, 0).parameter, 0x130);
  EXPECT_EQ(cell(m, 0, 1, 1).parameter, 255);
  EXPECT_EQ(m->patterns[1].rows, 1);
  play_silently(m, 200);
  music_destroy(m);
}

TEST_F(VxmTest, XmNotesAreSignedBytesAndOverlongRunsAreDropped) {
  Bytes v = vxm_stream(1, {0, 1}, 2, FLAG_XM | FLAG_LINEAR, 0, {});
  // 3 cells, but the note run carries 5 values: the last two fall outside the pattern.
  v.append(vxm_pattern(3, 3, {Bytes().u8(0x85).u8(49).u8(0xFE).u8(0xFF).u8(9).u8(9)}));
  // This single note can only read back as 60 if the reader consumed both surplus bytes of the
  // previous run.
  v.append(vxm_pattern(1, 1, {Bytes().u8(0x81).u8(60)}));
  ZODED *m = read_bytes(v);
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_EQ(cell(m, 0, 0, 0).note, 49);
  EXPECT_EQ(cell(m, 0, 1, 0).note, KEY_OFF);
  EXPECT_EQ(cell(m, 0, 2, 0).note, NOTE_CUT);
  EXPECT_EQ(cell(m, 1, 0, 0).note, 60) << "the stream stays in step after an overlong run";
  music_destroy(m);
}

// read_vxm does not check the magic, but detect_vxm does: it returns 1 for the real magic and −1
// for a wrong magic or a missing file.
TEST_F(VxmTest, AStreamWithoutTheMagicStillReadsButIsNotDetected) {
  // This string is 18 bytes, the same as the real magic, so the rest of the stream stays aligned.
  Bytes v = vxm_stream(1, {0}, 1, 0, 0, {}, "NOT A VXM MAGIC!!!");
  v.append(vxm_pattern(1, 1, {}));
  ZODED *m = read_bytes(v, "nomagic.vxm");
  ASSERT_NE(m, nullptr);
  music_destroy(m);
  EXPECT_EQ(detect_vxm("nomagic.vxm"), -1);
  Bytes good = vxm_stream(1, {0}, 1, 0, 0, {});
  good.append(vxm_pattern(1, 1, {}));
  write_file("magic.vxm", good.b);
  EXPECT_EQ(detect_vxm("magic.vxm"), 1);
  EXPECT_EQ(detect_vxm("missing.vxm"), -1);

  // get_vxm_info works on an already open PACKFILE and fills the type number, type name and song
  // name.
  MODULE_INFO info;
  PACKFILE *f = open_file("magic.vxm", "rb");
  EXPECT_EQ(get_vxm_info(f, &info), 1);
  close_file(f);
  EXPECT_EQ(info.type, 6);
  EXPECT_STREQ(info.type_name, "VXM");
  EXPECT_STREQ(info.name, "Test tune");
}

// Of 300 orders, only the first 256 are kept, so orders[255] = 7 survives. The other 44 bytes must
// still be skipped, or the pattern after them would be misread and its note would not come out as
// 8363.
TEST_F(VxmTest, LongOrderListsAreCutToTheTable) {
  std::vector<int> orders(300, 0);
  orders[255] = 7;
  Bytes v = vxm_stream(1, orders, 1, 0, 0, {});
  v.append(vxm_pattern(1, 1, {Bytes().u8(0x81).le16(428)}));
  ZODED *m = read_bytes(v);
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_EQ(m->song_length, 256);
  EXPECT_EQ(m->orders[255], 7);
  EXPECT_EQ(cell(m, 0, 0, 0).note, 8363);
  music_destroy(m);
}

// Each case pairs one damaged stream with the exact message the reader must leave in error_text.
TEST_F(VxmTest, DamagedStreamsAreRefusedWithAMessage) {
  struct Case {
    const char *what;
    Bytes stream;
    const char *message;
  };
  // These claimed lengths have no data behind them. 0x7FFFFF00 runs out of stream, while
  // 0xFFFFFFFF is refused as too large before any read.
  std::vector<VxmSample> huge(1);
  huge[0].length = 0x7FFFFF00u;  // 2 GB claimed by a stream of a few bytes
  std::vector<VxmSample> odd(1);
  odd[0] = {4, 12, 0, 0, 0, {1, 2, 3, 4, 5, 6}};
  std::vector<VxmSample> giant(1);
  giant[0].length = 0xFFFFFFFFu;
  const Case cases[] = {
      {"no channels", vxm_stream(0, {0}, 0, 0, 0, {}), "Module has an unsupported number of channels"},
      {"65 channels", vxm_stream(65, {0}, 0, 0, 0, {}), "Module has an unsupported number of channels"},
      {"2 GB sample", vxm_stream(1, {0}, 0, 0, 0, huge), "Module data ends early"},
      {"4 GB sample", vxm_stream(1, {0}, 0, 0, 0, giant), "Sample is too large"},
      {"12-bit sample", vxm_stream(1, {0}, 0, 0, 0, odd), "Sample has an unsupported number of bits"},
      {"300 rows", vxm_stream(1, {0}, 1, 0, 0, {}).le16(300), "Pattern has too many rows"},
      {"missing pattern", vxm_stream(1, {0}, 2, 0, 0, {}).append(vxm_pattern(1, 1, {})),
       "Module data ends early"},
  };
  for (const Case &c : cases) {
    ZODED *m = read_bytes(c.stream);
    EXPECT_EQ(m, nullptr) << c.what;
    EXPECT_STREQ(error_text, c.message) << c.what;
  }
}

// Every prefix of a valid stream, from zero bytes up to one byte short of the whole, must be
// refused. The full stream is read first to show the data itself is sound.
TEST_F(VxmTest, EveryTruncationOfAStreamIsRefused) {
  std::vector<VxmSample> samples(2);
  samples[0] = {3, 8, 0, 2, LOOP_ON, {1, 2, 3}};
  samples[1].length = 0;
  Bytes v = vxm_stream(2, {0}, 1, FLAG_XM, 1, samples);
  v.append(vxm_pattern(2, 4, {Bytes().u8(0x84).u8(1).u8(2).u8(3).u8(4)}));
  ZODED *whole = read_bytes(v);
  ASSERT_NE(whole, nullptr);
  music_destroy(whole);
  // The loop stops below v.size(), so the whole stream is never part of it.
  for (size_t cut = 0; cut < v.size(); cut++) {
    Bytes part;
    part.b.assign(v.b.begin(), v.b.begin() + static_cast<long>(cut));
    ZODED *m = read_bytes(part);
    EXPECT_EQ(m, nullptr) << "cut at " << cut;
    music_destroy(m);
  }
}

// The test is skipped when the dat tool is absent. Its pattern has 64 rows × 4 channels = 256
// cells: one note, then empty runs of 127, 127 and 1.
TEST_F(VxmTest, DatafileObjectsArriveAsReadyModulesAndAreFreedWithTheDatafile) {
  if (std::system("test -x /usr/bin/dat") != 0) GTEST_SKIP() << "no dat tool";
  std::vector<VxmSample> samples(1);
  samples[0] = {4, 8, 0, 4, LOOP_ON, {9, 8, 7, 6}};
  Bytes v = vxm_stream(4, {0, 0}, 1, 0, 0, samples);
  v.append(vxm_pattern(64, 256, {Bytes().u8(0x81).le16(428).u8(127).u8(127).u8(1)}));
  write_file("tune.vxm", v.b);
  // The old archive is removed first, so the object added with -a is the only one and dat[0] is
  // the module.
  std::remove("music.dat");
  ASSERT_EQ(std::system("/usr/bin/dat -n0 -s1 -a -t 'VXM ' music.dat tune.vxm >/dev/null"), 0);
  // Registering the type before load_datafile lets the 'VXM ' object arrive as a ready ZODED
  // instead of raw bytes.
  music_register_type();
  DATAFILE *dat = load_datafile("music.dat");
  ASSERT_NE(dat, nullptr);
  ASSERT_EQ(dat[0].type, static_cast<int>(MUSIC_DAT_VXM));
  const ZODED *m = static_cast<const ZODED *>(dat[0].dat);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name, "Test tune");
  EXPECT_EQ(m->channel_count, 4);
  EXPECT_EQ(m->song_length, 2);
  EXPECT_EQ(m->patterns[0].notes[0].note, 8363);
  EXPECT_EQ(static_cast<uint8_t *>(m->samples[0].data)[0], 9);
  unload_datafile(dat);  // frees the module: the leak checker sees the rest
}

}  // namespace
