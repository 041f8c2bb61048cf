// XM modules: extra pattern, instruments and their samples, delta decoding, loop clipping,
// cells and effects, limits and damaged files.
#include "tests/loaders/builders.h"

namespace {

// Holds one sample's header fields, written in that order at the build step; its data bytes follow
// all sample headers of the same instrument.
struct XmSample {
  uint32_t length = 0, loop_start = 0, loop_length = 0;
  int volume = 64, finetune = 0, type = 0, pan = 128, relative = 0;
  std::vector<uint8_t> data;  // delta-coded as in the file
};

// header_size is the value written first, and the instrument header ends that many bytes after
// where its size field starts; note_map is written as 96 bytes, and vol_points and vol_type go
// into the envelope bytes.
struct XmInstrument {
  uint32_t header_size = 263;
  std::vector<XmSample> samples;
  std::vector<int> note_map = std::vector<int>(96, 0);
  int vol_points = 2, vol_type = 1;
};

struct XmPattern {
  int rows = 64;
  Bytes data;  // packed cells
};

// Builds a whole XM image; song_length below zero means the order count is used, so a test can
// declare a song shorter than its order list.
struct XmFile {
  int channels = 2;
  std::vector<int> orders{0};
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
  int flags = 1, speed = 0, tempo = 0, song_length = -1, restart = 0;

  // The fixed part is 17 + 20 + 1 + 20 + 2 = 60 bytes; the header size 276 covers itself, eight
  // 16-bit fields and the 256-byte order table, so the first pattern header starts at 336.
  Bytes build() const {
    Bytes b;
    b.raw("Extended Module: ").text("xm tune", 20).u8(0x1A).text("tracker", 20).le16(0x104);
    b.le32(276).le16(song_length >= 0 ? song_length : static_cast<int>(orders.size())).le16(restart);
    b.le16(channels).le16(static_cast<int>(patterns.size()));
    b.le16(static_cast<int>(instruments.size())).le16(flags).le16(speed).le16(tempo);
    // The table always takes 256 bytes: missing orders are written as 0, and orders past 256 are
    // dropped.
    for (int i = 0; i < 256; i++) b.u8(i < static_cast<int>(orders.size()) ? orders[i] : 0);
    // Each pattern header is 9 bytes (size, a zero byte, rows, data size), so its data size field
    // sits 7 bytes in.
    for (const XmPattern &p : patterns)
      b.le32(9).u8(0).le16(p.rows).le16(static_cast<int>(p.data.size())).append(p.data);
    for (const XmInstrument &in : instruments) {
      const size_t start = b.size();
      b.le32(in.header_size).text("instrument", 22).u8(0).le16(static_cast<int>(in.samples.size()));
      // Up to here 4 + 22 + 1 + 2 = 29 bytes are written; a smaller header_size cuts into them,
      // and no sample header size or sample follows.
      if (in.header_size < 30) {
        b.b.resize(start + in.header_size);
        continue;
      }
      b.le32(40);
      if (in.samples.empty()) {
        b.to(start + in.header_size);
        continue;
      }
      for (int n : in.note_map) b.u8(n);
      // Volume point p has position p * 10, or 5 for the first, and value 64 - p.
      for (int p = 0; p < 12; p++) b.le16(p == 0 ? 5 : p * 10).le16(64 - p);  // first pos forced to 0
      for (int p = 0; p < 12; p++) b.le16(p * 4).le16(32);
      // The panning point count of 20 exceeds the 12 points stored, and the loader is expected to
      // clip it to 12.
      b.u8(in.vol_points).u8(20).u8(1).u8(0).u8(1).u8(2).u8(0).u8(1).u8(in.vol_type).u8(0);
      b.u8(1).u8(2).u8(3).u8(4).le16(256);
      // With the default 263, 241 bytes have been written by here, so the header ends 22 bytes
      // later.
      b.to(start + in.header_size);
      for (const XmSample &s : in.samples) {
        b.le32(s.length).le32(s.loop_start).le32(s.loop_length).u8(s.volume).u8(s.finetune);
        b.u8(s.type).u8(s.pan).u8(s.relative).u8(0).text("sample", 22);
      }
      // Sample data is appended raw in sample order, after all the headers, so lengths in the
      // headers must match data sizes for later samples to line up.
      for (const XmSample &s : in.samples) b.b.insert(b.b.end(), s.data.begin(), s.data.end());
    }
    return b;
  }
};

class XmTest : public LoaderTest {
 protected:
  // Every load writes the image to disk first, so a test can also damage the bytes and call
  // load_xm itself.
  ZODED *load(const XmFile &xm, const char *name = "t.xm") {
    write_file(name, xm.build().b);
    return load_xm(name, 0);
  }
};

TEST_F(XmTest, HeaderOrdersAndTheExtraPattern) {
  XmFile xm;
  // Order 5 names a pattern beyond the two given; the loader is expected to point it at an added
  // 64-row pattern, index 2.
  xm.orders = {0, 1, 5, 0, 9};
  xm.song_length = 4;  // the 9 lies beyond the song and stays
  xm.restart = 3;
  xm.patterns = {{64, Bytes()}, {32, Bytes()}};
  ZODED *m = load(xm);
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_STREQ(m->name, "xm tune");
  // Flags bit 1 gives linear slides; the second load clears it and expects Amiga slides.
  EXPECT_EQ(m->flags, FLAG_XM | FLAG_LINEAR);
  // Speed and tempo are 0 in the file, and the defaults 6 and 125 are expected.
  EXPECT_EQ(m->speed, 6);
  EXPECT_EQ(m->tempo, 125);
  EXPECT_EQ(m->global_volume, 64);
  EXPECT_EQ(m->restart_position, 3) << "a restart inside the song stays";
  EXPECT_EQ(std::vector<int>(m->orders, m->orders + 5), (std::vector<int>{0, 1, 2, 0, 9}));
  ASSERT_EQ(m->pattern_count, 3);
  EXPECT_EQ(m->patterns[1].rows, 32);
  EXPECT_EQ(m->patterns[2].rows, 64);
  // With no instruments, one zero-length sample with non-null data still exists.
  EXPECT_EQ(m->sample_count, 1) << "only the silent sample";
  EXPECT_EQ(m->samples[0].len, 0u);
  EXPECT_NE(m->samples[0].data, nullptr);
  play_silently(m, 300);
  music_destroy(m);

  xm.flags = 0;
  xm.speed = 3;
  xm.tempo = 150;
  xm.orders = {1, 0};
  xm.song_length = -1;
  // Restart 2 equals the song length of 2, so it names no position and becomes 0.
  xm.restart = 2;
  m = load(xm);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->restart_position, 0) << "a restart at the song's end names no position";
  EXPECT_EQ(m->flags, FLAG_XM | FLAG_AMIGA);
  EXPECT_EQ(m->speed, 3);
  EXPECT_EQ(m->tempo, 150);
  EXPECT_EQ(m->pattern_count, 2) << "no order beyond the patterns: no extra pattern";
  music_destroy(m);
}

TEST_F(XmTest, CellsAndEffectsAreMapped) {
  XmFile xm;
  xm.channels = 1;
  xm.instruments.resize(2);
  struct Effect {
    int effect, parameter, code, mapped;
  };
  // Each row is file effect, parameter, expected code and expected parameter: E1x and E2x gain
  // 0x100, EAx and EBx become 0x13x and 0x14x, E6x and EDx pass unchanged, and E5x, E8x, EFx and
  // effects 18, 35 and 40 give no effect.
  const Effect effects[] = {
      {0, 0x37, FX_ARPEGGIO, 0x37},   {1, 5, FX_XM_PORTA_UP, 5},     {10, 0x20, FX_XM_VOLSLIDE, 0x20},
      {15, 0x80, FX_SPEED_TEMPO, 0x80}, {16, 40, FX_SET_GLOBAL_VOLUME, 40}, {20, 3, FX_KEY_OFF, 3},
      {33, 0x12, FX_EXTRA_FINE_PORTA, 0x12}, {14, 0x13, FX_EXTENDED, 0x113},
      {14, 0x24, FX_EXTENDED, 0x124}, {14, 0xA5, FX_EXTENDED, 0x135}, {14, 0xB6, FX_EXTENDED, 0x146},
      {14, 0x61, FX_EXTENDED, 0x61},  {14, 0xD3, FX_EXTENDED, 0xD3}, {14, 0x52, 0, 0},
      {14, 0x87, 0, 0},               {14, 0xF1, 0, 0},             {18, 0x10, 0, 0},
      {35, 0x10, 0, 0},               {40, 0x10, 0, 0},
  };
  Bytes cells;
  // A first byte without bit 0x80 starts a full five-byte cell; effect 12 with 0x40 is expected as
  // FX_SET_VOLUME.
  cells.u8(49).u8(2).u8(0x30).u8(12).u8(0x40);  // plain cell: note, instrument, volume, effect
  cells.u8(0x80 | 1 | 2).u8(97).u8(1);          // key-off keeps its instrument
  cells.u8(0x80 | 1 | 2).u8(98).u8(1);          // beyond key-off: nothing
  cells.u8(0x80 | 1 | 2).u8(50).u8(3);          // instrument 3 of 2: nothing
  // Bits 8 and 16 carry only effect and parameter, one effect per row from row 4 on.
  for (const Effect &e : effects) cells.u8(0x80 | 8 | 16).u8(e.effect).u8(e.parameter);
  xm.patterns = {{64, cells}};
  ZODED *m = load(xm);
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_EQ(cell(m, 0, 0, 0).note, 49);
  EXPECT_EQ(cell(m, 0, 0, 0).sample, 2);
  EXPECT_EQ(cell(m, 0, 0, 0).volume, 0x30);
  EXPECT_EQ(cell(m, 0, 0, 0).effect, FX_SET_VOLUME);
  EXPECT_EQ(cell(m, 0, 1, 0).note, KEY_OFF);
  EXPECT_EQ(cell(m, 0, 1, 0).sample, 1);
  EXPECT_EQ(cell(m, 0, 2, 0).note, 0);
  EXPECT_EQ(cell(m, 0, 2, 0).sample, 0);
  EXPECT_EQ(cell(m, 0, 3, 0).note, 0);
  EXPECT_EQ(cell(m, 0, 3, 0).sample, 0);
  for (size_t i = 0; i < std::size(effects); i++) {
    const NOTE_INFO &c = cell(m, 0, 4 + static_cast<int>(i), 0);
    EXPECT_EQ(c.effect, effects[i].code) << "effect " << effects[i].effect << " " << effects[i].parameter;
    EXPECT_EQ(c.parameter, effects[i].mapped) << "effect " << effects[i].effect << " " << effects[i].parameter;
  }
  music_destroy(m);
}

TEST_F(XmTest, InstrumentsSamplesAndTheSilentSample) {
  XmFile xm;
  xm.patterns = {{64, Bytes()}};
  XmInstrument empty;  // no samples
  XmInstrument tiny;
  tiny.header_size = 29;  // too short to hold more than the count
  XmInstrument full;
  full.note_map[10] = 1;
  full.note_map[11] = 7;  // names a sample the instrument does not have
  full.vol_points = 0;    // envelope on without points: one point at 0
  XmSample eight;
  eight.length = 4;
  eight.loop_start = 1;
  eight.loop_length = 10;  // past the end: cut
  eight.type = 1;
  eight.finetune = -16;
  eight.relative = -12;
  eight.data = {0x10, 0x10, 0xF0, 0x80};  // deltas: 16, 32, 16, -112
  XmSample wide;
  wide.length = 1000;
  wide.loop_start = 900;
  wide.loop_length = 50;  // halved: 450..475
  wide.type = 16 | 2;
  for (int i = 0; i < 500; i++) {
    const int delta = i == 0 ? 0x1234 : 0x0100;
    wide.data.push_back(static_cast<uint8_t>(delta));
    wide.data.push_back(static_cast<uint8_t>(delta >> 8));
  }
  XmSample backwards;
  backwards.length = 2;
  backwards.loop_start = 8;  // beyond the (cut) end: no loop
  backwards.loop_length = 1;
  backwards.type = 1;
  backwards.data = {1, 1};
  full.samples = {eight, wide, backwards};
  xm.instruments = {empty, tiny, full};
  ZODED *m = load(xm);
  ASSERT_NE(m, nullptr) << error_text;
  ASSERT_EQ(m->instrument_count, 3);
  ASSERT_EQ(m->sample_count, 4);
  // The silent sample comes after the three real ones, so its index is 3.
  const int silent = 3;
  EXPECT_EQ(m->instruments[0].note_sample[0], silent);
  EXPECT_EQ(m->instruments[1].note_sample[50], silent);
  EXPECT_EQ(m->instruments[2].note_sample[0], 0);
  EXPECT_EQ(m->instruments[2].note_sample[10], 1);
  EXPECT_EQ(m->instruments[2].note_sample[11], silent);
  EXPECT_EQ(m->instruments[2].vol_env_points, 1);
  EXPECT_EQ(m->instruments[2].vol_env_pos[0], 0);
  EXPECT_EQ(m->instruments[2].vol_env_value[0], 0);
  EXPECT_EQ(m->instruments[2].pan_env_pos[0], 0);
  EXPECT_EQ(m->instruments[2].pan_env_points, 20 > 12 ? 12 : 20);
  EXPECT_EQ(m->instruments[2].fadeout, 256);

  const SAMPLE_INFO *si = m->sample_info;
  // A finetune of -16 written as a byte is expected back as tuning 112.
  EXPECT_EQ(si[0].tuning, 112);
  EXPECT_EQ(si[0].relative_note, -12);
  EXPECT_EQ(si[0].vibrato_rate, 4);
  EXPECT_EQ(si[0].loop_end, 11);
  EXPECT_EQ(m->samples[0].loop_end, 4u);
  const uint8_t *d = static_cast<uint8_t *>(m->samples[0].data);
  // Running sums 16, 32, 16, -112 with the top bit flipped give 0x90, 0xA0, 0x90, 0x10.
  EXPECT_EQ(std::vector<uint8_t>(d, d + 4), (std::vector<uint8_t>{0x90, 0xA0, 0x90, 0x10}));

  EXPECT_EQ(si[1].length, 1000);
  // 1000 bytes of 16-bit data give 500 frames, kept as the high byte of each: 0x1234 gives 0x12
  // and the next, 0x1334, gives 0x13, each with the top bit flipped.
  EXPECT_EQ(m->samples[1].len, 500u);
  EXPECT_EQ(m->samples[1].bits, 8);
  EXPECT_EQ(m->samples[1].loop_start, 450u);
  EXPECT_EQ(m->samples[1].loop_end, 475u);
  EXPECT_EQ(si[1].loop, LOOP_PINGPONG);
  d = static_cast<uint8_t *>(m->samples[1].data);
  EXPECT_EQ(d[0], 0x12 ^ 0x80);
  EXPECT_EQ(d[1], 0x13 ^ 0x80);
  EXPECT_EQ(d[499], static_cast<uint8_t>((0x1234 + 499 * 0x100) >> 8) ^ 0x80);

  EXPECT_EQ(si[2].loop, 0);
  EXPECT_EQ(m->samples[2].loop_start, 0u);
  EXPECT_EQ(m->samples[silent].len, 0u);
  EXPECT_EQ(m->samples[silent].bits, 8);
  play_silently(m, 300);
  music_destroy(m);
}

TEST_F(XmTest, MoreSamplesThanAFixedTableHoldsStillLoad) {
  XmFile xm;
  xm.patterns = {{1, Bytes()}};
  XmInstrument in;
  in.samples.resize(100);
  in.samples[99].length = 2;
  in.samples[99].data = {5, 5};
  xm.instruments = {in, in, in};
  ZODED *m = load(xm);
  ASSERT_NE(m, nullptr) << error_text;
  // Three instruments of 100 samples each plus the silent one make 301.
  EXPECT_EQ(m->sample_count, 301);
  EXPECT_EQ(m->samples[299].len, 2u);
  // Deltas 5, 5 sum to 10, and 10 with the top bit flipped is 0x8A.
  EXPECT_EQ(static_cast<uint8_t *>(m->samples[299].data)[1], 0x8A);
  music_destroy(m);
}

TEST_F(XmTest, DamagedFilesAreCutOrRefused) {
  XmFile xm;
  // Two channels: row 0 is a full cell and an empty packed cell (0x80), row 1 a packed note-only
  // cell (0x81, 60), 8 bytes in all.
  xm.patterns = {{2, Bytes().u8(49).u8(1).u8(0).u8(0).u8(0).u8(0x80).u8(0x81).u8(60)}};
  XmInstrument in;
  XmSample big;
  big.length = 0xFFFFFFF0u;  // 4 GB claimed, 3 bytes present
  big.type = 16;
  big.data = {1, 0, 1};
  in.samples = {big};
  xm.instruments = {in};
  ZODED *m = load(xm);
  ASSERT_NE(m, nullptr) << error_text;
  // Only three data bytes exist, which hold one whole 16-bit frame.
  EXPECT_EQ(m->samples[0].len, 1u);
  EXPECT_EQ(cell(m, 0, 1, 0).note, 60);
  music_destroy(m);

  // Packed data that ends inside a cell: that cell and the rest stay empty.
  Bytes b = xm.build();
  // 336 plus 7 reaches the data size field of the first pattern; setting it to 7 drops the final
  // note byte, so row 1 stays empty.
  const size_t data_size_at = 60 + 276 + 7;
  b.put16le(data_size_at, 7);
  write_file("short.xm", b.b);
  m = load_xm("short.xm", 0);
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_EQ(cell(m, 0, 0, 0).note, 49);
  EXPECT_EQ(cell(m, 0, 1, 0).note, 0);
  music_destroy(m);

  struct Case {
    const char *what;
    XmFile file;
    const char *message;
  };
  XmFile wide = xm;
  wide.channels = 65;
  XmFile rows = xm;
  rows.patterns[0].rows = 257;
  XmFile many = xm;
  many.patterns.assign(257, XmPattern{1, Bytes()});
  const Case cases[] = {
      {"65 channels", wide, "Module has an unsupported number of channels"},
      {"257 rows", rows, "Pattern has too many rows"},
      {"257 patterns", many, "XM has too many patterns"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(load(c.file), nullptr) << c.what;
    EXPECT_STREQ(error_text, c.message) << c.what;
  }

  // Every cut of a whole file either loads or is refused, and what loads plays.
  const Bytes whole = xm.build();
  // Prefixes in steps of 7 bytes cover headers, pattern data and sample data.
  for (size_t cut = 0; cut < whole.size(); cut += 7) {
    write_file("cut.xm", std::vector<uint8_t>(whole.b.begin(), whole.b.begin() + static_cast<long>(cut)));
    m = load_xm("cut.xm", 0);
    if (m) play_silently(m, 20);
    music_destroy(m);
  }
  EXPECT_EQ(load_xm("missing.xm", 0), nullptr);
  EXPECT_STREQ(error_text, "Unable to open missing.xm");
}

}  // namespace
