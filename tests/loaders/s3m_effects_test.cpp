// S3M commands from real cell bytes to the voice, one row per command and S sub-command. The note
// is C-4 (0x40) on instrument 1 (volume 32, middle-C rate 8363): period 428 in the file, engine
// period 1712, 8363 Hz; the one channel is a left one (pan 64); speed 6. Song: pattern 0, then
// pattern 1 whose first row plays C-3 (0x30) on instrument 2 (volume 48): engine period 3424.
#include <functional>

#include "tests/loaders/effect_trace.h"

namespace {

// One channel-0 cell. Instrument 0 means none, and an instrument without a note is written with
// note 255.
struct S3mCell {
  int note;  // -1: none
  int instrument;
  int volume;  // -1: none
  int command;  // -1: none; fx('A') .. fx('Z'), or any raw number
  int info;
};

// A is 1, so T is 20 and S is 19.
constexpr int fx(char letter) { return letter - 'A' + 1; }

// One row of packed data for channel 0: a mask byte with 32 for note and instrument, 64 for volume
// and 128 for command, then those fields, then a 0 that ends the row even when the row is empty.
void s3m_row(Bytes &b, const S3mCell &c) {
  const bool has_note = c.note >= 0 || c.instrument > 0, has_volume = c.volume >= 0, has_command = c.command >= 0;
  if (has_note || has_volume || has_command) {
    b.u8((has_note ? 32 : 0) | (has_volume ? 64 : 0) | (has_command ? 128 : 0));
    if (has_note) b.u8(c.note >= 0 ? c.note : 255).u8(c.instrument);
    if (has_volume) b.u8(c.volume);
    if (has_command) b.u8(c.command).u8(c.info);
  }
  b.u8(0);
}

// A one-channel S3M of two orders, two instruments and two patterns in file format 2. The 8
// parapointer bytes are reserved after the orders and filled in once each part's 16-byte-aligned
// position is known.
Bytes s3m_file(const std::vector<S3mCell> &rows) {
  Bytes b;
  b.text("effects", 28).u8(0x1A).u8(16).le16(0);
  b.le16(2).le16(2).le16(2).le16(0).le16(0x1320).le16(2).raw("SCRM");
  b.u8(64).u8(6).u8(125).u8(0xB0).u8(0).u8(0).fill(10);
  b.u8(0).fill(31, 255);  // one channel, a left one
  b.u8(0).u8(1);          // orders
  const size_t para = b.size();
  b.fill(8);
  // Parapointers count 16-byte paragraphs, so each instrument and each pattern must start on a
  // multiple of 16.
  auto align = [&b]() { b.to((b.size() + 15) / 16 * 16); };
  for (int i = 0; i < 2; i++) {
    align();
    b.put16le(para + 2 * static_cast<size_t>(i), static_cast<int>(b.size() / 16));
    // The instrument header is 80 bytes. Its data pointer is the paragraph count data / 16,
    // written as its high byte and then its low 16 bits.
    const size_t data = b.size() + 80;  // already a multiple of 16
    b.u8(1).text("smp", 12).u8(static_cast<int>(data >> 20)).le16(static_cast<int>(data >> 4));
    // 2000 points, no loop, volume 32 or 48 and middle-C rate 8363; 2000 bytes of 128 follow as
    // silent unsigned data.
    b.le32(2000).le32(0).le32(0).u8(i == 0 ? 32 : 48).u8(0).u8(0).u8(0).le32(8363).fill(12);
    b.text("sample", 28).raw("SCRS").fill(2000, 128);
  }
  for (int p = 0; p < 2; p++) {
    align();
    // Pattern parapointers follow the two instrument parapointers.
    b.put16le(para + 4 + 2 * static_cast<size_t>(p), static_cast<int>(b.size() / 16));
    Bytes packed;
    for (int r = 0; r < 64; r++) {
      S3mCell c{-1, 0, -1, -1, 0};
      if (p == 0 && r < static_cast<int>(rows.size())) c = rows[static_cast<size_t>(r)];
      if (p == 1 && r == 0) c = {0x30, 2, -1, -1, 0};
      s3m_row(packed, c);
    }
    // The length word counts its own two bytes as well as the packed rows.
    b.le16(static_cast<int>(packed.size() + 2)).append(packed);
  }
  return b;
}

int s3m_hz(int period) { return 14318184 / period; }

// The defaults mirror the header note; pan 64 is this left channel's value.
std::vector<EffectCase> s3m_cases() {
  std::vector<EffectCase> cases;
  auto add = [&cases](const char *name, std::vector<S3mCell> rows, const std::function<void(Trace &)> &set) {
    Trace t;
    t.ticks = 6 * static_cast<int>(rows.size());
    t.period = {1712};
    t.volume = {32};
    t.pan = {64};
    set(t);
    cases.push_back({name, s3m_file(rows), t});
  };
  // note plays C-4 on instrument 1 with the command; only gives the command alone.
  auto note = [](int command, int info) { return S3mCell{0x40, 1, -1, command, info}; };
  auto only = [](int command, int info) { return S3mCell{-1, 0, -1, command, info}; };

  add("A speed", {note(fx('A'), 3)}, [](Trace &t) { t.where = {0, 0, 0, 1, 1, 1}; });
  add("B position jump", {note(fx('B'), 1)}, [](Trace &t) {
    t.ticks = 12;
    t.period = join({rep(1712, 6), rep(3424, 6)});
    t.volume = join({rep(32, 6), rep(48, 6)});
    t.starts = starts_at(12, {0, 6});
    t.where = join({rep(0, 6), rep(100, 6)});
  });
  add("C break to a decimal row", {note(fx('C'), 0x12)}, [](Trace &t) {
    t.ticks = 12;
    t.where = join({rep(0, 6), rep(112, 6)});
  });
  // D03 slides 3 down per tick (32 to 17) and D00 repeats it (down to 2). D3F adds 3 once (5) and
  // DF2 takes 2 once (3). D35, with both nibbles set, changes nothing, and D30 slides 3 up per
  // tick.
  add("D slides, its memory and its fine forms",
      {note(fx('D'), 0x03), only(fx('D'), 0), only(fx('D'), 0x3F), only(fx('D'), 0xF2), only(fx('D'), 0x35),
       only(fx('D'), 0x30)},
      [](Trace &t) {
        t.volume = join({{32, 29, 26, 23, 20, 17}, {17, 14, 11, 8, 5, 2}, rep(5, 6), rep(3, 6), rep(3, 6),
                         {3, 6, 9, 12, 15, 18}});
      });
  // E04 adds 16 per tick. EF2 adds 8 once (1800), EE2 adds 2 once (1802), and E00 repeats the
  // extra fine step (1804).
  add("E portamento down: per tick, fine, extra fine, memory",
      {note(fx('E'), 4), only(fx('E'), 0xF2), only(fx('E'), 0xE2), only(fx('E'), 0)}, [](Trace &t) {
        t.period = join({{1712, 1728, 1744, 1760, 1776, 1792}, rep(1800, 6), rep(1802, 6), rep(1804, 6)});
      });
  add("F portamento up: per tick, fine, extra fine, memory",
      {note(fx('F'), 4), only(fx('F'), 0xF2), only(fx('F'), 0xE2), only(fx('F'), 0)}, [](Trace &t) {
        t.period = join({{1712, 1696, 1680, 1664, 1648, 1632}, rep(1624, 6), rep(1622, 6), rep(1620, 6)});
      });
  // F00 takes the 4 of E04 and slides up by 16 per tick.
  add("F00 after E04 slides up", {note(fx('E'), 4), only(fx('F'), 0)}, [](Trace &t) {
    t.period = join({{1712, 1728, 1744, 1760, 1776, 1792}, {1792, 1776, 1760, 1744, 1728, 1712}});
  });
  // Row 0's volume column gives 16. C-5 is engine 856, approached 64 per tick, and instrument 1
  // restores 32. L02 keeps sliding the pitch and takes 2 off the volume each tick.
  add("G tone portamento, then L continues it with a volume slide",
      {{0x40, 1, 16, -1, 0}, {0x50, 1, -1, fx('G'), 0x10}, only(fx('L'), 0x02)}, [](Trace &t) {
        t.period = join({rep(1712, 6), {1712, 1648, 1584, 1520, 1456, 1392}, {1392, 1328, 1264, 1200, 1136, 1072}});
        t.volume = join({rep(16, 6), rep(32, 6), {32, 30, 28, 26, 24, 22}});
      });
  add("H vibrato", {note(fx('H'), 0x48)}, [](Trace &t) { t.period = {1712, 1712, 1736, 1757, 1770, 1775}; });
  add("I tremor", {note(fx('I'), 0x21)}, [](Trace &t) { t.volume = {32, 32, 32, 32, 0, 0}; });
  // J00 repeats 37's three and seven semitones.
  add("J arpeggio and J00", {note(fx('J'), 0x37), only(fx('J'), 0)}, [](Trace &t) {
    t.period = {1712, 1440, 1140, 1712, 1440, 1140, 1712, 1440, 1140, 1712, 1440, 1140};
  });
  add("K keeps the vibrato going with a volume slide", {note(fx('H'), 0x48), only(fx('K'), 0x02)}, [](Trace &t) {
    t.period = join({{1712, 1712, 1736, 1757, 1770, 1775}, {1770, 1770, 1757, 1736, 1712, 1688}});
    t.volume = join({rep(32, 6), {32, 30, 28, 26, 24, 22}});
  });
  // O with 2 starts at 2 × 256 = 512 bytes, and O00 reuses that offset for the next note.
  add("O sample offset, O00 reuses it", {note(fx('O'), 2), note(fx('O'), 0)}, [](Trace &t) {
    t.position = join({{512}, rep(-1, 5), {512}, rep(-1, 5)});
    t.starts = starts_at(12, {0, 6});
  });
  // Q63 restarts every 3 ticks, and its 6 scales the volume by 2/3: 32 × 2 / 3 = 21.
  add("Q retrigger with volume change", {note(fx('Q'), 0x63)}, [](Trace &t) {
    t.volume = {32, 32, 32, 21, 21, 21};
    t.starts = {1, 0, 0, 1, 0, 0};
  });
  add("R fine tremolo", {note(fx('R'), 0x48)}, [](Trace &t) { t.volume = {32, 32, 38, 43, 46, 47}; });
  add("T tempo", {note(fx('T'), 0x96)}, [](Trace &t) { t.tempo = 150; });
  add("T slides the tempo up and down", {note(fx('T'), 0x05), only(fx('T'), 0x1F)}, [](Trace &t) { t.tempo = 115; });
  add("U fine vibrato", {note(fx('U'), 0x48)}, [](Trace &t) { t.period = {1712, 1712, 1718, 1723, 1726, 1727}; });
  add("V global volume", {note(fx('V'), 0x20)}, [](Trace &t) { t.global = {32}; });
  add("X pan", {note(fx('X'), 0x40)}, [](Trace &t) { t.pan = {127}; });
  add("S1y and S2y change nothing audible", {note(fx('S'), 0x11), only(fx('S'), 0x2F)}, [](Trace &) {});
  add("S3y square vibrato", {note(fx('S'), 0x32), only(fx('H'), 0x48)}, [](Trace &t) {
    t.period = join({rep(1712, 6), rep(1775, 6)});
  });
  add("S4y square tremolo", {note(fx('S'), 0x42), only(fx('R'), 0x48)}, [](Trace &t) {
    t.volume = join({rep(32, 6), rep(47, 6)});
  });
  // F times 17 gives 255.
  add("S8y pan", {note(fx('S'), 0x8F)}, [](Trace &t) { t.pan = {255}; });
  add("SAy pan", {note(fx('S'), 0xA2), only(fx('S'), 0xA9)}, [](Trace &t) { t.pan = join({rep(170, 6), rep(17, 6)}); });
  // SB0 marks row 0 and SB1 repeats once: rows 0, 1, 0, 1, 2 over 30 ticks, with the note starting
  // again at tick 12.
  add("SBy pattern loop", {note(fx('S'), 0xB0), only(fx('S'), 0xB1)}, [](Trace &t) {
    t.ticks = 30;
    t.where = rows_read({0, 1, 0, 1, 2});
    t.starts = starts_at(30, {0, 12});
  });
  add("SCy note cut", {note(fx('S'), 0xC3)}, [](Trace &t) { t.volume = {32, 32, 32, 0, 0, 0}; });
  // Row 0's C-3 on instrument 2 (3424, volume 48) plays until the delayed note starts at tick 9.
  add("SDy note delay", {{0x30, 2, -1, -1, 0}, note(fx('S'), 0xD3)}, [](Trace &t) {
    t.period = join({rep(3424, 9), rep(1712, 3)});
    t.volume = join({rep(48, 9), rep(32, 3)});
    t.starts = starts_at(12, {0, 9});
  });
  // Row 0 takes twice 6 ticks before row 1 begins.
  add("SEy pattern delay", {note(fx('S'), 0xE1)}, [](Trace &t) {
    t.ticks = 13;
    t.where = join({rep(0, 12), {1}});
  });
  // Each of these rows must leave the default trace unchanged.
  add("dropped commands change nothing",
      {note(fx('S'), 0x92), only(fx('S'), 0x61), only(fx('S'), 0x02), only(fx('S'), 0x51), only(fx('S'), 0x71),
       only(fx('S'), 0xF1), only(fx('M'), 0x12), only(fx('N'), 0x92), only(fx('P'), 0x03), only(fx('W'), 0x20),
       only(fx('Y'), 0x48), only(fx('Z'), 0x96), only(0, 0x37)},
      [](Trace &) {});
  // Note 254 cuts the note, so the second row has volume 0.
  add("volume column and note cut", {{0x40, 1, 20, -1, 0}, {254, 0, -1, -1, 0}}, [](Trace &t) {
    t.volume = join({rep(20, 6), rep(0, 6)});
  });
  return cases;
}

TEST_F(EffectTableTest, S3mCommandsReachTheVoice) {
  for (const EffectCase &c : s3m_cases()) run(c, "fx.s3m", s3m_hz);
}

}  // namespace
