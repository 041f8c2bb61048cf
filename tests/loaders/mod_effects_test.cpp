// MOD effects from real cell bytes to the voice, one row per command and sub-command. The note is
// period 428 on sample 1 (volume 32, fine-tune 0): note 8363, engine period 1712, 8363 Hz; the
// channel is the left one (pan 0); speed 6. Song: pattern 0, then pattern 1 whose first row plays
// period 856 on sample 2 (volume 48): engine period 3424.
#include <functional>

#include "tests/loaders/effect_trace.h"

namespace {

// One channel-0 row. Sample 0 means none; the sample's high nibble goes into the first byte and
// its low nibble into the third, beside the command nibble.
struct ModCell {
  int sample, period, command, parameter;
};

// A four-channel M.K. file in which only samples 1 and 2 are filled, each 1000 words (2000 bytes)
// at volumes 32 and 48, and the fine-tune argument reaches sample 1 alone. Pattern 0 carries the
// given rows on channel 0, pattern 1 carries only its first-row note, and the 4000 trailing bytes
// are both samples' data.
Bytes mod_file(const std::vector<ModCell> &rows, int finetune = 0) {
  Bytes b;
  b.text("effects", 20);
  for (int i = 0; i < 31; i++) {
    const int words = i < 2 ? 1000 : 0, volume = i == 0 ? 32 : (i == 1 ? 48 : 0);
    b.text("smp", 22).be16(words).u8(i == 0 ? finetune : 0).u8(volume).be16(0).be16(0);
  }
  // Song length 2 and restart 0, then orders 0 and 1 followed by 126 zero orders, which fills the
  // 128 order bytes before the signature.
  b.u8(2).u8(0).u8(0).u8(1).fill(126).raw("M.K.");
  auto cell = [&b](const ModCell &c) {
    // For example, {1, 428, 0xC, 16}: 428 is 0x1AC, so the bytes are 0x01, 0xAC, 0x1C, 0x10.
    b.u8((c.sample & 0xF0) | (c.period >> 8)).u8(c.period & 0xFF);
    b.u8(((c.sample & 0x0F) << 4) | c.command).u8(c.parameter);
  };
  for (int r = 0; r < 64; r++) {
    cell(r < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(r)] : ModCell{0, 0, 0, 0});
    b.fill(12);  // channels 1 to 3
  }
  for (int r = 0; r < 64; r++) {
    cell(r == 0 ? ModCell{2, 856, 0, 0} : ModCell{0, 0, 0, 0});
    b.fill(12);
  }
  return b.fill(4000);  // both samples' data
}

int mod_hz(int period) { return 14318184 / period; }

// Each case starts from the header note's defaults: six ticks per given row, period 1712, volume
// 32 and pan 0. Its lambda overwrites only the fields the command changes. Engine periods are four
// times file periods.
std::vector<EffectCase> mod_cases() {
  std::vector<EffectCase> cases;
  auto add = [&cases](const char *name, std::vector<ModCell> rows, const std::function<void(Trace &)> &set) {
    Trace t;
    t.ticks = 6 * static_cast<int>(rows.size());
    t.period = {1712};
    t.volume = {32};
    t.pan = {0};
    set(t);
    cases.push_back({name, mod_file(rows), t});
  };
  // 37 means three and seven semitones up, file periods 360 and 285, so the engine period cycles
  // through 1712, 1440 and 1140.
  add("0xy arpeggio", {{1, 428, 0x0, 0x37}}, [](Trace &t) { t.period = {1712, 1440, 1140, 1712, 1440, 1140}; });
  // Speed 4 moves the engine period by 16 on each tick after the first.
  add("1xx portamento up", {{1, 428, 0x1, 4}}, [](Trace &t) { t.period = {1712, 1696, 1680, 1664, 1648, 1632}; });
  add("2xx portamento down", {{1, 428, 0x2, 4}}, [](Trace &t) { t.period = {1712, 1728, 1744, 1760, 1776, 1792}; });
  // Row 1's 100 takes speed 3 from the 203 and slides back up by 12 per tick.
  add("100 reuses the speed of 203", {{1, 428, 0x2, 3}, {0, 0, 0x1, 0}}, [](Trace &t) {
    t.period = {1712, 1724, 1736, 1748, 1760, 1772, 1772, 1760, 1748, 1736, 1724, 1712};
  });
  // C with 16 sets volume 16. Row 1's target 214 is engine 856, approached 64 per tick, and its
  // sample number restores volume 32. Then 5 with 02 keeps sliding the pitch and takes 2 off the
  // volume each tick.
  add("3xx tone portamento, then 5xy continues it with a volume slide",
      {{1, 428, 0xC, 16}, {1, 214, 0x3, 0x10}, {0, 0, 0x5, 0x02}}, [](Trace &t) {
        t.period = join({rep(1712, 6), {1712, 1648, 1584, 1520, 1456, 1392}, {1392, 1328, 1264, 1200, 1136, 1072}});
        t.volume = join({rep(16, 6), rep(32, 6), {32, 30, 28, 26, 24, 22}});
      });
  add("4xy vibrato", {{1, 428, 0x4, 0x48}}, [](Trace &t) { t.period = {1712, 1712, 1736, 1757, 1770, 1775}; });
  add("6xy keeps the vibrato going with a volume slide", {{1, 428, 0x4, 0x48}, {0, 0, 0x6, 0x20}}, [](Trace &t) {
    t.period = join({{1712, 1712, 1736, 1757, 1770, 1775}, {1770, 1770, 1757, 1736, 1712, 1688}});
    t.volume = join({rep(32, 6), {32, 34, 36, 38, 40, 42}});
  });
  add("7xy tremolo", {{1, 428, 0x7, 0x48}}, [](Trace &t) { t.volume = {32, 32, 44, 54, 61, 63}; });
  add("8xx pan", {{1, 428, 0x8, 0x80}}, [](Trace &t) { t.pan = {128}; });
  // Offset 2 means 2 × 256 = 512 bytes, and the second row's note starts again at tick 6 from the
  // reused offset.
  add("9xx sample offset, 900 reuses it", {{1, 428, 0x9, 2}, {1, 428, 0x9, 0}}, [](Trace &t) {
    t.position = join({{512}, rep(-1, 5), {512}, rep(-1, 5)});
    t.starts = starts_at(12, {0, 6});
  });
  add("Axy volume slide down", {{1, 428, 0xA, 0x03}}, [](Trace &t) { t.volume = {32, 29, 26, 23, 20, 17}; });
  // The jump goes to order 1, whose note is engine 3424 at volume 48. Here where reads as order ×
  // 100 + row, so 100 is order 1, row 0.
  add("Bxx position jump", {{1, 428, 0xB, 1}}, [](Trace &t) {
    t.ticks = 12;
    t.period = join({rep(1712, 6), rep(3424, 6)});
    t.volume = join({rep(32, 6), rep(48, 6)});
    t.starts = starts_at(12, {0, 6});
    t.where = join({rep(0, 6), rep(100, 6)});
  });
  add("Cxx volume, held to 64", {{1, 428, 0xC, 0x50}}, [](Trace &t) { t.volume = {64}; });
  // 0x12 reads as decimal 12, so the next order starts at row 12, giving where 112.
  add("Dxx break to a decimal row", {{1, 428, 0xD, 0x12}}, [](Trace &t) {
    t.ticks = 12;
    t.where = join({rep(0, 6), rep(112, 6)});
  });
  // A fine slide acts once: 3 × 4 = 12 off, so 1712 - 12 = 1700.
  add("E1x fine portamento up", {{1, 428, 0xE, 0x13}}, [](Trace &t) { t.period = {1700}; });
  add("E2x fine portamento down", {{1, 428, 0xE, 0x23}}, [](Trace &t) { t.period = {1724}; });
  add("E4x square vibrato", {{1, 428, 0xE, 0x42}, {0, 0, 0x4, 0x48}}, [](Trace &t) {
    t.period = join({rep(1712, 6), rep(1775, 6)});
  });
  // E60 marks row 0 and E61 repeats once, so rows 0, 1, 0, 1, 2 take 30 ticks, and the note starts
  // again when row 0 replays at tick 12.
  add("E6x pattern loop", {{1, 428, 0xE, 0x60}, {0, 0, 0xE, 0x61}}, [](Trace &t) {
    t.ticks = 30;
    t.where = rows_read({0, 1, 0, 1, 2});
    t.starts = starts_at(30, {0, 12});
  });
  add("E7x square tremolo", {{1, 428, 0xE, 0x72}, {0, 0, 0x7, 0x48}}, [](Trace &t) {
    t.volume = join({rep(32, 6), rep(63, 6)});
  });
  add("E8x pan", {{1, 428, 0xE, 0x8F}}, [](Trace &t) { t.pan = {255}; });
  add("E9x retrigger", {{1, 428, 0xE, 0x92}}, [](Trace &t) { t.starts = {1, 0, 1, 0, 1, 0}; });
  add("EAx fine volume up", {{1, 428, 0xE, 0xA5}}, [](Trace &t) { t.volume = {37}; });
  add("EBx fine volume down", {{1, 428, 0xE, 0xB5}}, [](Trace &t) { t.volume = {27}; });
  add("ECx note cut", {{1, 428, 0xE, 0xC3}}, [](Trace &t) { t.volume = {32, 32, 32, 0, 0, 0}; });
  // Row 0 plays sample 2 (engine 3424, volume 48), and the delay of 3 holds it until tick 9, when
  // the new note starts.
  add("EDx note delay", {{2, 856, 0, 0}, {1, 428, 0xE, 0xD3}}, [](Trace &t) {
    t.period = join({rep(3424, 9), rep(1712, 3)});
    t.volume = join({rep(48, 9), rep(32, 3)});
    t.starts = starts_at(12, {0, 9});
  });
  // One extra row time: row 0 lasts 12 ticks and the thirteenth tick falls on row 1.
  add("EEx pattern delay", {{1, 428, 0xE, 0xE1}}, [](Trace &t) {
    t.ticks = 13;
    t.where = join({rep(0, 12), {1}});
  });
  add("E0x, E3x, E5x and EFx change nothing audible",
      {{1, 428, 0xE, 0x01}, {0, 0, 0xE, 0x31}, {0, 0, 0xE, 0x5F}, {0, 0, 0xE, 0xF1}}, [](Trace &) {});
  add("Fxx speed", {{1, 428, 0xF, 3}}, [](Trace &t) { t.where = {0, 0, 0, 1, 1, 1}; });
  add("Fxx tempo", {{1, 428, 0xF, 0x96}}, [](Trace &t) { t.tempo = 150; });
  return cases;
}

TEST_F(EffectTableTest, ModCommandsReachTheVoice) {
  for (const EffectCase &c : mod_cases()) run(c, "fx.mod", mod_hz);
}

// The fine-tune nibble picks the sample's middle-C rate c; the note 8363 then gets period
// 14318184 / c and the voice that period's rate.
TEST_F(EffectTableTest, ModFineTuneSetsThePitch) {
  const int rates[16] = {8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757,
                         7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280};
  for (int f = 0; f < 16; f++) {
    SCOPED_TRACE(f);
    write_file("tune.mod", mod_file({{1, 428, 0, 0}}, f).b);
    ZODED *m = load_module("tune.mod");
    ASSERT_NE(m, nullptr) << error_text;
    music_play(m, 0);
    music_tick();
    // The rate round-trips through an integer period. For nibble 1, 14318184 / 8413 = 1701 and
    // 14318184 / 1701 = 8417, so the voice is expected to play 8417, not 8413.
    EXPECT_EQ(recorder::voices[0].frequency, 14318184 / (14318184 / rates[f]));
    music_stop();
    music_destroy(m);
  }
}

}  // namespace
