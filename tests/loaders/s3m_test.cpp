// S3M modules: channel mapping and pan, order clean-up, notes, effects, samples, damaged files.
#include <algorithm>

#include "tests/loaders/builders.h"

namespace {

struct S3mSample {
  int type = 1;
  std::vector<uint8_t> data;
  uint32_t length = 0, loop_start = 0, loop_end = 0;
  int flags = 0, volume = 32, rate = 8363;
  std::string tag = "SCRS";
  bool data_outside = false;  // data position past the end of the file
};

// An S3M file whose blocks are laid out at 16-byte boundaries after the header.
struct S3mFile {
  std::vector<int> orders{0};
  std::vector<int> settings = std::vector<int>(32, 255);
  std::vector<S3mSample> samples;
  std::vector<Bytes> patterns;  // packed rows (without the 2-byte length)
  std::vector<int> pans;        // written with marker 252 when not empty
  int format = 2;
  int speed = 6, tempo = 125;
  std::vector<int> bad_pattern_pointers;  // patterns whose parapointer points past the file

  Bytes build() const {
    Bytes b;
    b.text("s3m tune", 28).u8(0x1A).u8(16).le16(0);
    b.le16(static_cast<int>(orders.size())).le16(static_cast<int>(samples.size()));
    b.le16(static_cast<int>(patterns.size())).le16(0).le16(0x1320).le16(format).raw("SCRM");
    b.u8(64).u8(speed).u8(tempo).u8(0xB0).u8(0).u8(pans.empty() ? 0 : 252).fill(10);
    for (int s : settings) b.u8(s);
    for (int o : orders) b.u8(o);
    const size_t para_at = b.size();
    b.fill(2 * (samples.size() + patterns.size()));
    for (int p : pans) b.u8(p);
    auto align = [&b]() { b.to((b.size() + 15) / 16 * 16); };
    for (size_t i = 0; i < samples.size(); i++) {
      const S3mSample &s = samples[i];
      align();
      b.put16le(para_at + 2 * i, static_cast<int>(b.size() / 16));
      const size_t header = b.size();
      b.u8(s.type).text("file", 12).fill(3).le32(s.length).le32(s.loop_start).le32(s.loop_end);
      b.u8(s.volume).u8(0).u8(0).u8(s.flags).le32(s.rate).fill(12).text("sample", 28).raw(s.tag);
      align();
      const uint32_t seg = s.data_outside ? 0x10000 : static_cast<uint32_t>(b.size() / 16);
      b.b[header + 13] = static_cast<uint8_t>(seg >> 16);
      b.b[header + 14] = static_cast<uint8_t>(seg);
      b.b[header + 15] = static_cast<uint8_t>(seg >> 8);
      b.b.insert(b.b.end(), s.data.begin(), s.data.end());
    }
    for (size_t p = 0; p < patterns.size(); p++) {
      align();
      const bool bad = std::find(bad_pattern_pointers.begin(), bad_pattern_pointers.end(),
                                 static_cast<int>(p)) != bad_pattern_pointers.end();
      b.put16le(para_at + 2 * (samples.size() + p), bad ? 0xFFFF : static_cast<int>(b.size() / 16));
      b.le16(static_cast<int>(patterns[p].size() + 2)).append(patterns[p]);
    }
    return b;
  }
};

// Packed rows: `rows` empty rows after the given entries of row 0.
Bytes s3m_rows(const Bytes &row0, int rows = 64) {
  Bytes p = row0;
  p.u8(0);
  for (int r = 1; r < rows; r++) p.u8(0);
  return p;
}

class S3mTest : public LoaderTest {
 protected:
  ZODED *load(const S3mFile &s3m, const char *name = "t.s3m") {
    write_file(name, s3m.build().b);
    return load_s3m(name, 0);
  }
};

TEST_F(S3mTest, ChannelsAreMappedDenselyWithTheirPan) {
  S3mFile s3m;
  s3m.settings[0] = 0;
  s3m.settings[1] = 8;
  s3m.settings[3] = 9;
  s3m.settings[4] = 1;
  s3m.settings[6] = 20;  // enabled, no default pan
  // Data on S3M channel 4 lands on engine channel 3.
  s3m.patterns = {s3m_rows(Bytes().u8(32 | 4).u8(0x45).u8(0))};
  ZODED *m = load(s3m);
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_EQ(m->channel_count, 5);
  EXPECT_EQ(std::vector<int>(m->channel_pan, m->channel_pan + 5),
            (std::vector<int>{64, 192, 192, 64, 0}));
  EXPECT_EQ(cell(m, 0, 0, 3).note, 11186);
  music_destroy(m);

  s3m.pans = std::vector<int>(32, 0);
  s3m.pans[1] = 32 | 5;  // has a pan: 5 * 17
  s3m.pans[3] = 7;       // bit 5 clear: keeps the default
  m = load(s3m);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->channel_pan[1], 85);
  EXPECT_EQ(m->channel_pan[2], 192);
  music_destroy(m);

  s3m_all_channels = 0;  // only channels carrying data
  m = load(s3m);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->channel_count, 1);
  EXPECT_EQ(m->channel_pan[0], 64);
  EXPECT_EQ(cell(m, 0, 0, 0).note, 11186);
  music_destroy(m);
}

TEST_F(S3mTest, OrderMarkersAreDroppedAndPatternsComeFromTheOrders) {
  S3mFile s3m;
  s3m.settings[0] = 0;
  s3m.orders = {0, 254, 2, 255, 1, 254};
  s3m.patterns = {s3m_rows(Bytes()), s3m_rows(Bytes())};  // pattern 2 is not in the file
  ZODED *m = load(s3m);
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_EQ(m->song_length, 3);
  EXPECT_EQ(std::vector<int>(m->orders, m->orders + 4), (std::vector<int>{0, 2, 1, 0}));
  ASSERT_EQ(m->pattern_count, 3);
  EXPECT_EQ(m->patterns[2].rows, 64);
  EXPECT_EQ(cell(m, 2, 63, 0).note, 0);
  music_destroy(m);

  s3m.orders = {255, 254};
  m = load(s3m);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->song_length, 0);
  EXPECT_EQ(m->pattern_count, 1);
  play_silently(m, 50);
  music_destroy(m);

  s3m.orders = std::vector<int>(300, 1);  // more than the order table holds
  m = load(s3m);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->song_length, 256);
  music_destroy(m);
}

TEST_F(S3mTest, NotesVolumesAndEffectsAreMapped) {
  S3mFile s3m;
  s3m.settings[0] = 0;
  s3m.samples.resize(2);
  struct Effect {
    int command, info, effect, parameter;
  };
  const Effect effects[] = {
      {1, 6, FX_SET_SPEED, 6},        {4, 0x0F, FX_S3M_VOLSLIDE, 0x0F},
      {7, 0x20, FX_TONE_PORTA, 0x20}, {20, 0x80, FX_SET_TEMPO, 0x80},
      {24, 0x40, FX_S3M_SET_PAN, 0x40}, {19, 0x85, FX_EXTENDED, 0x85},
      {19, 0x13, FX_EXTENDED, 0x33},  {19, 0x21, FX_EXTENDED, 0x51},
      {19, 0x3A, FX_EXTENDED, 0x4A},  {19, 0x42, FX_EXTENDED, 0x72},
      {19, 0xB3, FX_EXTENDED, 0x63},  {19, 0xA7, FX_EXTENDED, 0x107},
      {19, 0xD2, FX_EXTENDED, 0xD2},  {19, 0x05, 0, 0},
      {19, 0xF1, 0, 0},               {13, 0x10, 0, 0},
      {26, 0x10, 0, 0},               {40, 0x10, 0, 0},
  };
  Bytes rows;
  for (const Effect &e : effects) rows.u8(128).u8(e.command).u8(e.info).u8(0);
  Bytes row0 = Bytes().u8(32 | 64).u8(0x45).u8(2).u8(64).u8(0);  // note, sample 2, volume 64
  row0.u8(32).u8(254).u8(3).u8(0);   // note cut; sample 3 is beyond the 2 samples
  row0.u8(32).u8(0x0C).u8(1).u8(0);  // semitone 12: no note
  row0.u8(32).u8(255).u8(1).u8(0);   // no note
  row0.append(rows);
  for (int r = static_cast<int>(std::size(effects)) + 4; r < 64; r++) row0.u8(0);
  s3m.patterns = {row0};
  ZODED *m = load(s3m);
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_EQ(cell(m, 0, 0, 0).note, 11186);
  EXPECT_EQ(cell(m, 0, 0, 0).sample, 2);
  EXPECT_EQ(cell(m, 0, 0, 0).volume, 80);
  EXPECT_EQ(cell(m, 0, 1, 0).note, NOTE_CUT);
  EXPECT_EQ(cell(m, 0, 1, 0).sample, 0);
  EXPECT_EQ(cell(m, 0, 2, 0).note, 0);
  EXPECT_EQ(cell(m, 0, 3, 0).note, 0);
  for (size_t i = 0; i < std::size(effects); i++) {
    const NOTE_INFO &c = cell(m, 0, 4 + static_cast<int>(i), 0);
    EXPECT_EQ(c.effect, effects[i].effect) << "command " << effects[i].command << " info " << effects[i].info;
    EXPECT_EQ(c.parameter, effects[i].parameter) << "command " << effects[i].command << " info " << effects[i].info;
  }
  music_destroy(m);
}

TEST_F(S3mTest, SamplesBecomeUnsigned8BitWithinTheFile) {
  S3mFile s3m;
  s3m.settings[0] = 0;
  s3m.format = 1;  // signed data
  s3m.samples.resize(5);
  s3m.samples[0].type = 2;  // not a sample
  s3m.samples[0].length = 10;
  s3m.samples[1].length = 3;  // 16-bit: 3 points from 6 bytes, high bytes kept
  s3m.samples[1].flags = 4 | 1;
  s3m.samples[1].loop_start = 1;
  s3m.samples[1].loop_end = 3;
  s3m.samples[1].rate = 22050;
  s3m.samples[1].data = {0x11, 0x01, 0x22, 0x80, 0x33, 0xFF};
  s3m.samples[2].length = 4;  // 8-bit with its loop reaching past the end
  s3m.samples[2].flags = 1;
  s3m.samples[2].loop_end = 100;
  s3m.samples[2].data = {0x00, 0x7F, 0x80, 0xFF};
  s3m.samples[3].length = 4;
  s3m.samples[3].tag = "XXXX";
  s3m.samples[3].data = {1, 2, 3, 4};
  s3m.samples[4].length = 0x7FFFFFF0;  // claims 2 GB at the end of a small file
  s3m.samples[4].data = {5, 6};  // the last bytes of the file
  ZODED *m = load(s3m);
  ASSERT_NE(m, nullptr) << error_text;
  ASSERT_EQ(m->sample_count, 5);
  EXPECT_EQ(m->samples[0].len, 0u);
  EXPECT_NE(m->samples[0].data, nullptr);
  EXPECT_EQ(m->samples[1].len, 3u);
  EXPECT_EQ(m->samples[1].bits, 8);
  EXPECT_EQ(m->samples[1].freq, 22050);
  EXPECT_EQ(m->sample_info[1].tuning, 22050);
  EXPECT_EQ(m->sample_info[1].loop, LOOP_ON);
  const uint8_t *d = static_cast<uint8_t *>(m->samples[1].data);
  EXPECT_EQ(std::vector<uint8_t>(d, d + 3), (std::vector<uint8_t>{0x81, 0x00, 0x7F}));
  EXPECT_EQ(m->samples[2].loop_end, 4u);
  d = static_cast<uint8_t *>(m->samples[2].data);
  EXPECT_EQ(std::vector<uint8_t>(d, d + 4), (std::vector<uint8_t>{0x80, 0xFF, 0x00, 0x7F}));
  EXPECT_EQ(m->samples[3].len, 0u) << "no SCRS tag: nothing to play";
  EXPECT_EQ(m->samples[4].len, 2u) << "cut to the bytes in the file";
  play_silently(m, 100);
  music_destroy(m);
}

TEST_F(S3mTest, DamagedPatternsAndPointersStayInsideTheFile) {
  S3mFile s3m;
  s3m.settings[0] = 0;
  s3m.settings[1] = 1;
  s3m.orders = {0, 1, 2};
  s3m.samples.resize(1);
  s3m.samples[0].length = 1000;
  s3m.samples[0].data_outside = true;
  Bytes endless;  // entries without row ends: the file ends first
  for (int i = 0; i < 40; i++) endless.u8(32 | 1).u8(0x40).u8(1);
  s3m.patterns = {s3m_rows(Bytes().u8(32).u8(0x40).u8(1)), Bytes(), endless};
  s3m.bad_pattern_pointers = {1};
  ZODED *m = load(s3m);
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_EQ(m->samples[0].len, 0u);
  EXPECT_EQ(cell(m, 0, 0, 0).note, 3579546 / (6848 >> 4));
  EXPECT_EQ(cell(m, 1, 0, 0).note, 0);
  EXPECT_EQ(cell(m, 2, 0, 1).note, 3579546 / (6848 >> 4));
  play_silently(m, 400);
  music_destroy(m);

  s3m_all_channels = 0;  // the scan for used channels stops at the end as well
  m = load(s3m);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->channel_count, 2);
  // Running into the end of the file while scanning must not empty the patterns read after it.
  EXPECT_EQ(cell(m, 0, 0, 0).note, 3579546 / (6848 >> 4));
  music_destroy(m);

  Bytes cut = s3m.build();
  cut.b.resize(100);  // inside the parapointers
  write_file("cut.s3m", cut.b);
  EXPECT_EQ(load_s3m("cut.s3m", 0), nullptr);
  EXPECT_STREQ(error_text, "S3M file is truncated");
  EXPECT_EQ(load_s3m("missing.s3m", 0), nullptr);
  EXPECT_STREQ(error_text, "Unable to open missing.s3m");
}

}  // namespace
