// XM effects and the volume column from real cell bytes to the voice, one row per effect and E
// sub-command. Amiga periods: note 49 (C-4) on instrument 1 (sample volume 32, finetune 0, pan
// 100, no envelope) gives period 1712 and 14317456 / 1712 Hz; speed 6. Instrument 2 (volume 48,
// pan 160) has a volume envelope (0, 64) (8, 0) that holds at its first point until key-off.
// Song: pattern 0, then pattern 1 whose first row plays note 37 on instrument 2: period 3424.
#include <functional>

#include "tests/loaders/effect_trace.h"

namespace {

// A zero field is left out of the packed cell, so an effect parameter of 0 reaches the loader as
// an absent byte.
struct XmCell {
  int note, instrument, volume, effect, parameter;
};

// XM packed form: a mask byte with bit 7 set and bit i for each non-zero field, then those fields
// in order. {49, 1, 0, 0xC, 0x10} becomes 0x9B, 49, 1, 0x0C, 0x10; an empty cell is just 0x80.
void xm_cell(Bytes &b, const XmCell &c) {
  const int fields[5] = {c.note, c.instrument, c.volume, c.effect, c.parameter};
  int mask = 0x80;
  for (int i = 0; i < 5; i++)
    if (fields[i] != 0) mask |= 1 << i;
  b.u8(mask);
  for (int i = 0; i < 5; i++)
    if (fields[i] != 0) b.u8(fields[i]);
}

// The instrument header is declared as 263 bytes and padded to that size. With envelope set,
// volume point 0 is (0, 64) and point 1 is (8, 0); all 96 notes map to sample 0, a 2000-byte
// sample with no loop.
void xm_instrument(Bytes &b, int volume, int pan, bool envelope) {
  const size_t start = b.size();
  b.le32(263).text("instrument", 22).u8(0).le16(1).le32(40).fill(96);
  for (int p = 0; p < 12; p++) b.le16(envelope && p == 1 ? 8 : 0).le16(envelope && p == 0 ? 64 : 0);
  b.fill(48);                                       // pan envelope points
  b.u8(envelope ? 2 : 0).u8(0).u8(0).u8(0).u8(0);   // points, volume sustain and loop at point 0
  b.u8(0).u8(0).u8(0).u8(envelope ? 3 : 0).u8(0);   // pan sustain and loop; types: on + sustain
  b.fill(4).le16(0).to(start + 263);                // vibrato, no fade-out
  b.le32(2000).le32(0).le32(0).u8(volume).u8(0).u8(0).u8(pan).u8(0).u8(0).text("sample", 22);
  b.fill(2000);  // delta-coded silence
}

// The header gives song length 2, restart 0, 1 channel, 2 patterns, 2 instruments, flags 0 (Amiga
// periods), speed 6 and tempo 125, followed by the orders 0, 1 and 254 unused bytes. Each pattern
// has 64 packed rows.
Bytes xm_file(const std::vector<XmCell> &rows) {
  Bytes b;
  b.raw("Extended Module: ").text("effects", 20).u8(0x1A).text("tracker", 20).le16(0x104);
  b.le32(276).le16(2).le16(0).le16(1).le16(2).le16(2).le16(0).le16(6).le16(125);
  b.u8(0).u8(1).fill(254);
  for (int p = 0; p < 2; p++) {
    Bytes packed;
    for (int r = 0; r < 64; r++) {
      XmCell c{0, 0, 0, 0, 0};
      if (p == 0 && r < static_cast<int>(rows.size())) c = rows[static_cast<size_t>(r)];
      if (p == 1 && r == 0) c = {37, 2, 0, 0, 0};
      xm_cell(packed, c);
    }
    b.le32(9).u8(0).le16(64).le16(static_cast<int>(packed.size())).append(packed);
  }
  xm_instrument(b, 32, 100, false);
  xm_instrument(b, 48, 160, true);
  return b;
}

// 1712 gives exactly 8363 Hz; 3424 gives 4181 after integer division.
int xm_amiga_hz(int period) { return 14317456 / period; }

// Each case starts from note 49's defaults over 6 ticks per row, and its lambda overrides only
// what the effect changes.
std::vector<EffectCase> xm_cases() {
  std::vector<EffectCase> cases;
  auto add = [&cases](const char *name, std::vector<XmCell> rows, const std::function<void(Trace &)> &set) {
    Trace t;
    t.ticks = 6 * static_cast<int>(rows.size());
    t.period = {1712};
    t.volume = {32};
    t.pan = {100};
    set(t);
    cases.push_back({name, xm_file(rows), t});
  };
  auto note = [](int effect, int parameter) { return XmCell{49, 1, 0, effect, parameter}; };
  auto only = [](int effect, int parameter) { return XmCell{0, 0, 0, effect, parameter}; };
  auto column = [](int volume) { return XmCell{0, 0, volume, 0, 0}; };
  const std::vector<int> vibrato48 = {1712, 1712, 1736, 1757, 1770, 1775};

  // 0x37 adds 3 and then 7 semitones in turn, so the period cycles 1712, 1440, 1140 from tick 0.
  add("0xy arpeggio", {note(0x0, 0x37)}, [](Trace &t) { t.period = {1712, 1440, 1140, 1712, 1440, 1140}; });
  // The period moves 4 × 4 = 16 on each tick after the first.
  add("1xx portamento up", {note(0x1, 4)}, [](Trace &t) { t.period = {1712, 1696, 1680, 1664, 1648, 1632}; });
  add("2xx portamento down", {note(0x2, 4)}, [](Trace &t) { t.period = {1712, 1728, 1744, 1760, 1776, 1792}; });
  // Volume column 0x20 sets volume 0x20 − 0x10 = 16. Row 1 restores 32 through its instrument and
  // slides 4 × 0x10 = 64 per tick towards note 61. In row 2, 502 keeps that slide going and lowers
  // the volume by 2 per tick.
  add("3xx tone portamento, then 5xy continues it with a volume slide",
      {{49, 1, 0x20, 0, 0}, {61, 1, 0, 0x3, 0x10}, only(0x5, 0x02)}, [](Trace &t) {
        t.period = join({rep(1712, 6), {1712, 1648, 1584, 1520, 1456, 1392}, {1392, 1328, 1264, 1200, 1136, 1072}});
        t.volume = join({rep(16, 6), rep(32, 6), {32, 30, 28, 26, 24, 22}});
      });
  add("4xy vibrato", {note(0x4, 0x48)}, [&](Trace &t) { t.period = vibrato48; });
  add("6xy keeps the vibrato going with a volume slide", {note(0x4, 0x48), only(0x6, 0x20)}, [&](Trace &t) {
    t.period = join({vibrato48, {1770, 1770, 1757, 1736, 1712, 1688}});
    t.volume = join({rep(32, 6), {32, 34, 36, 38, 40, 42}});
  });
  add("7xy tremolo", {note(0x7, 0x48)}, [](Trace &t) { t.volume = {32, 32, 44, 54, 61, 63}; });
  add("8xx pan", {note(0x8, 0x80)}, [](Trace &t) { t.pan = {128}; });
  // The offset is 2 × 256 = 512 bytes; 900 reuses it and restarts the note at tick 6.
  add("9xx sample offset, 900 reuses it", {note(0x9, 2), note(0x9, 0)}, [](Trace &t) {
    t.position = join({{512}, rep(-1, 5), {512}, rep(-1, 5)});
    t.starts = starts_at(12, {0, 6});
  });
  // A03 lowers the volume by 3 on ticks 1 to 5; A00 repeats that step, going from 17 down to 2.
  add("Axy volume slide, A00 repeats it", {note(0xA, 0x03), only(0xA, 0)}, [](Trace &t) {
    t.volume = join({{32, 29, 26, 23, 20, 17}, {17, 14, 11, 8, 5, 2}});
  });
  // Jumping to order 1 plays pattern 1's note 37 on instrument 2, with period 3424, volume 48 and
  // pan 160. The position values fit order × 100 + row.
  add("Bxx position jump", {note(0xB, 1)}, [](Trace &t) {
    t.ticks = 12;
    t.period = join({rep(1712, 6), rep(3424, 6)});
    t.volume = join({rep(32, 6), rep(48, 6)});
    t.pan = join({rep(100, 6), rep(160, 6)});
    t.starts = starts_at(12, {0, 6});
    t.where = join({rep(0, 6), rep(100, 6)});
  });
  add("Cxx volume", {note(0xC, 0x10)}, [](Trace &t) { t.volume = {16}; });
  // 0x12 is read as decimal row 12, giving position 112.
  add("Dxx break to a decimal row", {note(0xD, 0x12)}, [](Trace &t) {
    t.ticks = 12;
    t.where = join({rep(0, 6), rep(112, 6)});
  });
  // E13 moves the period once by 4 × 3: 1712 − 12 = 1700; E23 likewise gives 1724.
  add("E1x fine portamento up", {note(0xE, 0x13)}, [](Trace &t) { t.period = {1700}; });
  add("E2x fine portamento down", {note(0xE, 0x23)}, [](Trace &t) { t.period = {1724}; });
  add("E3x and the dropped E0x, E5x, E8x, EFx change nothing",
      {note(0xE, 0x31), only(0xE, 0x0F), only(0xE, 0x5F), only(0xE, 0x8F), only(0xE, 0xFF)}, [](Trace &) {});
  // The square wave set by E42 holds the next row's vibrato at 1775, the top of the sine in
  // vibrato48.
  add("E4x square vibrato", {note(0xE, 0x42), only(0x4, 0x48)}, [](Trace &t) {
    t.period = join({rep(1712, 6), rep(1775, 6)});
  });
  // E60 marks row 0 and E61 repeats once, so rows 0, 1, 0, 1, 2 take 30 ticks and the note
  // restarts at tick 12.
  add("E6x pattern loop", {note(0xE, 0x60), only(0xE, 0x61)}, [](Trace &t) {
    t.ticks = 30;
    t.where = rows_read({0, 1, 0, 1, 2});
    t.starts = starts_at(30, {0, 12});
  });
  add("E7x square tremolo", {note(0xE, 0x72), only(0x7, 0x48)}, [](Trace &t) {
    t.volume = join({rep(32, 6), rep(63, 6)});
  });
  // The note restarts every 2 ticks: ticks 0, 2 and 4.
  add("E9x retrigger", {note(0xE, 0x92)}, [](Trace &t) { t.starts = {1, 0, 1, 0, 1, 0}; });
  add("EAx fine volume up", {note(0xE, 0xA5)}, [](Trace &t) { t.volume = {37}; });
  add("EBx fine volume down", {note(0xE, 0xB5)}, [](Trace &t) { t.volume = {27}; });
  add("ECx note cut", {note(0xE, 0xC3)}, [](Trace &t) { t.volume = {32, 32, 32, 0, 0, 0}; });
  // Row 1 delays note 49 on instrument 1 by 3 ticks, so it starts at tick 6 + 3 = 9.
  add("EDx note delay", {{37, 2, 0, 0, 0}, note(0xE, 0xD3)}, [](Trace &t) {
    t.period = join({rep(3424, 9), rep(1712, 3)});
    t.volume = join({rep(48, 9), rep(32, 3)});
    t.pan = join({rep(160, 9), rep(100, 3)});
    t.starts = starts_at(12, {0, 9});
  });
  // The row plays twice (12 ticks) before row 1 starts.
  add("EEx pattern delay", {note(0xE, 0xE1)}, [](Trace &t) {
    t.ticks = 13;
    t.where = join({rep(0, 12), {1}});
  });
  // At speed 3, row 1 starts at tick 3.
  add("Fxx speed", {note(0xF, 3)}, [](Trace &t) { t.where = {0, 0, 0, 1, 1, 1}; });
  add("Fxx tempo", {note(0xF, 0x96)}, [](Trace &t) { t.tempo = 150; });
  add("Gxx global volume, Hxy slides it up and down", {note(16, 0x20), only(17, 0x20), only(17, 0x01)},
      [](Trace &t) { t.global = join({rep(32, 6), {32, 34, 36, 38, 40, 42}, {42, 41, 40, 39, 38, 37}}); });
  add("Kxx key-off without a volume envelope silences", {note(20, 0)}, [](Trace &t) { t.volume = {0}; });
  // Key-off leaves sustain at point 0, and the envelope falls 64 / 8 = 8 per tick towards point
  // (8, 0).
  add("Kxx key-off releases the envelope's sustain", {{49, 2, 0, 0, 0}, only(20, 0)}, [](Trace &t) {
    t.volume = {48};
    t.pan = {160};
    t.env = join({rep(64, 6), {64, 56, 48, 40, 32, 24}});
  });
  add("note 97 is a key-off", {{49, 2, 0, 0, 0}, {97, 0, 0, 0, 0}}, [](Trace &t) {
    t.volume = {48};
    t.pan = {160};
    t.env = join({rep(64, 6), {64, 56, 48, 40, 32, 24}});
  });
  // Position 4 lies halfway between the points, so the envelope starts at 32 and falls 8 per tick.
  add("Lxx envelope position", {{49, 2, 0, 21, 4}}, [](Trace &t) {
    t.volume = {48};
    t.pan = {160};
    t.env = {32, 24, 16, 8, 64, 64};
  });
  // P30 slides right 3 per tick, P00 repeats it, and P03 slides left 3.
  add("Pxy pan slide, its memory, both ways", {note(25, 0x30), only(25, 0), only(25, 0x03)}, [](Trace &t) {
    t.pan = join({{100, 103, 106, 109, 112, 115}, {115, 118, 121, 124, 127, 130}, {130, 127, 124, 121, 118, 115}});
  });
  // Every third tick the note restarts; change 6 scales the volume by 2/3, from 32 to 21.
  add("Rxy retrigger with volume change", {note(27, 0x63)}, [](Trace &t) {
    t.volume = {32, 32, 32, 21, 21, 21};
    t.starts = {1, 0, 0, 1, 0, 0};
  });
  add("Txy tremor", {note(29, 0x21)}, [](Trace &t) { t.volume = {32, 32, 32, 32, 0, 0}; });
  // X12 lowers the period by 2 once, X22 raises it back, and X10 repeats the upward step.
  add("X1y and X2y extra fine portamento, X10 repeats", {note(33, 0x12), only(33, 0x22), only(33, 0x10)},
      [](Trace &t) { t.period = join({rep(1710, 6), rep(1712, 6), rep(1710, 6)}); });

  // Letters without a mapping, with parameters that their numbers would make audible as engine codes.
  add("unmapped effects change nothing",
      {note(18, 0x04), only(19, 0x04), only(22, 0x20), only(23, 0x20), only(24, 0x63), only(26, 0x96),
       only(28, 0x10), only(30, 0x04), only(31, 0x04), only(32, 0x20), only(34, 0x20), only(35, 0x01),
       only(36, 0x20)},
      [](Trace &) {});

  // 0x50 sets 64; 0x51 is out of range and leaves 64.
  add("volume column: set, 0x51 does nothing", {{49, 1, 0x20, 0, 0}, column(0x50), column(0x51)}, [](Trace &t) {
    t.volume = join({rep(16, 6), rep(64, 12)});
  });
  add("volume column: slides down and up", {{49, 1, 0x62, 0, 0}, column(0x73)}, [](Trace &t) {
    t.volume = join({{32, 30, 28, 26, 24, 22}, {22, 25, 28, 31, 34, 37}});
  });
  // The fine slides act once per row: 32 − 3 = 29, then 29 + 5 = 34.
  add("volume column: fine down and up", {{49, 1, 0x83, 0, 0}, column(0x95)}, [](Trace &t) {
    t.volume = join({rep(29, 6), rep(34, 6)});
  });
  // 0xA4 only stores speed 4, so nothing moves until 0xB8 adds depth 8, matching 4xy with 0x48.
  add("volume column: vibrato speed, then depth", {{49, 1, 0xA4, 0, 0}, column(0xB8)}, [&](Trace &t) {
    t.period = join({rep(1712, 6), vibrato48});
  });
  // 0xC8 sets pan 8 × 17 = 136; 0xD3 moves left 3 per tick and 0xE2 right 2.
  add("volume column: pan, pan slides left and right", {{49, 1, 0xC8, 0, 0}, column(0xD3), column(0xE2)},
      [](Trace &t) {
        t.pan = join({rep(136, 6), {136, 133, 130, 127, 124, 121}, {121, 123, 125, 127, 129, 131}});
      });
  // Speed 2 × 16 = 0x20 moves the period 128 per tick. Note 61 does not restart the voice, so only
  // tick 0 shows a start.
  add("volume column: tone portamento", {{49, 1, 0, 0, 0}, {61, 1, 0xF2, 0, 0}}, [](Trace &t) {
    t.period = join({rep(1712, 6), {1712, 1584, 1456, 1328, 1200, 1072}});
    t.starts = starts_at(12, {0});
  });
  return cases;
}

// Every case is written to the same file name and checked tick by tick, with xm_amiga_hz turning
// periods into Hz.
TEST_F(EffectTableTest, XmEffectsReachTheVoice) {
  for (const EffectCase &c : xm_cases()) run(c, "fx.xm", xm_amiga_hz);
}

}  // namespace
