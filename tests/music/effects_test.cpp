// Effects, tick by tick: one channel at speed 6, a note of period 1712 on a sample of volume 48,
// and up to three rows of cells; each case lists a channel value after every tick.
#include "tests/music/player_fixture.h"

namespace {

constexpr int C4 = 8363;  // period 1712
// Twice C4's frequency, so half its period. The tone-porta cases slide from 1712 down to 856.
constexpr int C5 = 16726; // period 856

// Selects which value read() reports after a tick. GLOBAL alone is taken from the player rather
// than from channel 0.
enum Field { PERIOD, OUT_PERIOD, VOLUME, OUT_VOLUME, PAN, GLOBAL };

// Every case builds a one-channel module, so only channels[0] is looked at. Any Field the switch
// does not name, GLOBAL included, falls through to the player's current global volume.
int read(Field f) {
  const CHANNEL_STATE &ch = channels[0];
  switch (f) {
    case PERIOD: return ch.period;
    case OUT_PERIOD: return ch.out_period;
    case VOLUME: return ch.volume;
    case OUT_VOLUME: return ch.out_volume;
    case PAN: return ch.pan;
    default: return player.cur_global_volume;
  }
}

// One tick-by-tick case. rows fills rows 0, 1, 2… of channel 0, and the length of expect sets how
// many ticks run. At speed 6, entries 0–5 belong to row 0, 6–11 to row 1, and 12 onward to row 2.
struct EffectCase {
  const char *what;
  std::vector<Cell> rows;
  Field field;
  std::vector<int> expect;  // after ticks 0, 1, 2, ...
};

using V = std::vector<int>;

class Effects : public PlayerTest {
 protected:
  // Builds a one-channel module at speed 6 with one sample of volume 48 and rate 8363. It puts
  // each given cell in its own row of an eight-row pattern, then plays it. The default 10000
  // frames is the length the sample-offset case runs past.
  ZODED *start(const std::vector<Cell> &rows, int sample_length = 10000) {
    ModuleBuilder b(1);
    b.speed(6).sample({sample_length, 48, 8363});
    const int p = b.pattern(8);
    for (size_t r = 0; r < rows.size(); r++) b.cell(p, static_cast<int>(r), 0, rows[r]);
    return play(b);
  }

  // Each case gets a freshly built module. trace ticks once per expected value and reads the
  // chosen field after each tick, and the song is stopped before the next case is played.
  void check(const std::vector<EffectCase> &cases) {
    for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      start(c.rows);
      EXPECT_EQ(trace(static_cast<int>(c.expect.size()), [&] { return read(c.field); }), c.expect);
      music_stop();
    }
  }
};

// Periods move four units per parameter unit. Porta down 3 adds 12 on each of ticks 1–5 (1712 →
// 1772), then porta up 0 reuses speed 3 and takes 12 per tick back to 1712. Fine F2 and extra fine
// E2 act once on tick 0, as 8 and 2. XM up 0x10 from period 100 would reach 36 but clamps at 40.
TEST_F(Effects, Portamentos) {
  check({
      {"porta up with 0 reuses the last speed (of a porta down)",
       {note_fx(C4, 1, FX_PORTA_DOWN, 3), fx(FX_PORTA_UP, 0)}, PERIOD,
       V{1712, 1724, 1736, 1748, 1760, 1772, 1772, 1760, 1748, 1736, 1724, 1712}},
      {"S3M extra fine up E2: 2 units once",
       {note_fx(C4, 1, FX_S3M_PORTA_UP, 0xE2)}, PERIOD, V{1710, 1710, 1710, 1710, 1710, 1710}},
      {"S3M fine up F2: 8 units once, then 0 reuses it",
       {note_fx(C4, 1, FX_S3M_PORTA_UP, 0xF2), fx(FX_S3M_PORTA_DOWN, 0)}, PERIOD,
       V{1704, 1704, 1704, 1704, 1704, 1704, 1712, 1712, 1712, 1712, 1712, 1712}},
      {"S3M up 02: 8 units on every tick but the first; 0 reuses it",
       {note_fx(C4, 1, FX_S3M_PORTA_UP, 0x02), fx(FX_S3M_PORTA_UP, 0)}, PERIOD,
       V{1712, 1704, 1696, 1688, 1680, 1672, 1672, 1664, 1656, 1648, 1640, 1632}},
      {"XM porta up never goes below 40; down has memory",
       {note_fx(143181, 1, FX_XM_PORTA_UP, 0x10), fx(FX_XM_PORTA_DOWN, 1), fx(FX_XM_PORTA_DOWN, 0)},
       PERIOD, V{100, 40, 40, 40, 40, 40, 40, 44, 48, 52, 56, 60, 60, 64}},
      {"fine up/down share memory; 0 after the other direction does nothing",
       {note_fx(C4, 1, FX_EXTENDED, 0x12), fx(FX_EXTENDED, 0x20), fx(FX_EXTENDED, 0x10)}, PERIOD,
       V{1704, 1704, 1704, 1704, 1704, 1704, 1704, 1704, 1704, 1704, 1704, 1704, 1696}},
      {"XM fine up/down with own memories",
       {note_fx(C4, 1, FX_EXTENDED, 0x113), fx(FX_EXTENDED, 0x110), fx(FX_EXTENDED, 0x121)}, PERIOD,
       V{1700, 1700, 1700, 1700, 1700, 1700, 1688, 1688, 1688, 1688, 1688, 1688, 1692}},
      {"extra fine porta: x=1 up by y, x=2 down by y, memories",
       {note_fx(C4, 1, FX_EXTRA_FINE_PORTA, 0x13), fx(FX_EXTRA_FINE_PORTA, 0x10),
        fx(FX_EXTRA_FINE_PORTA, 0x25)},
       PERIOD, V{1709, 1709, 1709, 1709, 1709, 1709, 1706, 1706, 1706, 1706, 1706, 1706, 1711}},
      {"tone porta slides to the row's note without retriggering, and stops on it",
       {note(C4, 1), note_fx(C5, 0, FX_TONE_PORTA, 0x40), fx(FX_TONE_PORTA, 0)}, PERIOD,
       V{1712, 1712, 1712, 1712, 1712, 1712, 1712, 1456, 1200, 944, 856, 856, 856}},
      {"tone porta ends on the period a note start gives the same frequency (2090: 6850)",
       {note(C4, 1), note_fx(2090, 0, FX_TONE_PORTA, 0xFF), fx(FX_TONE_PORTA, 0)}, PERIOD,
       V{1712, 1712, 1712, 1712, 1712, 1712, 1712, 2732, 3752, 4772, 5792, 6812, 6812, 6850}},
      {"tone porta after a plain note keeps no old target",
       {note(C4, 1), note(C5, 1), fx(FX_TONE_PORTA, 0x10)}, PERIOD,
       V{1712, 1712, 1712, 1712, 1712, 1712, 856, 856, 856, 856, 856, 856, 856, 856}},
      {"volume-column tone porta: speed 16d",
       {note(C5, 1), volcol(C4, 0, 0xF1)}, PERIOD,
       V{856, 856, 856, 856, 856, 856, 856, 920, 984, 1048, 1112, 1176}},
  });
}

// Normal slides act on ticks 1–5 only: 0F takes 15 each time, 48 → 33 → 18 → 3, then clamps at 0.
// Fine S3M slides (F3, 3F) and EA/EB act once on tick 0, so row 0 already shows 45, 51 or 53.
TEST_F(Effects, VolumeSlides) {
  check({
      {"volslide 0F slides down 15 a tick", {note_fx(C4, 1, FX_VOLSLIDE, 0x0F)}, VOLUME,
       V{48, 33, 18, 3, 0, 0}},
      {"volslide 0 has no memory", {note_fx(C4, 1, FX_VOLSLIDE, 0x10), fx(FX_VOLSLIDE, 0)}, VOLUME,
       V{48, 49, 50, 51, 52, 53, 53, 53, 53, 53, 53, 53}},
      {"XM volslide 0 repeats its last slide",
       {note_fx(C4, 1, FX_XM_VOLSLIDE, 0x02), fx(FX_XM_VOLSLIDE, 0)}, VOLUME,
       V{48, 46, 44, 42, 40, 38, 38, 36, 34, 32, 30, 28}},
      {"S3M F3 lowers 3 once; 35 does nothing",
       {note_fx(C4, 1, FX_S3M_VOLSLIDE, 0xF3), fx(FX_S3M_VOLSLIDE, 0x35)}, VOLUME,
       V{45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45}},
      {"S3M 3F raises 3 once; 02 slides down on later ticks",
       {note_fx(C4, 1, FX_S3M_VOLSLIDE, 0x3F), fx(FX_S3M_VOLSLIDE, 0x02)}, VOLUME,
       V{51, 51, 51, 51, 51, 51, 51, 49, 47, 45, 43, 41}},
      {"fine volume up/down (EA, EB) at once",
       {note_fx(C4, 1, FX_EXTENDED, 0xA5), fx(FX_EXTENDED, 0xB9)}, VOLUME,
       V{53, 53, 53, 53, 53, 53, 44, 44, 44, 44, 44, 44}},
      {"XM fine volume with memories",
       {note_fx(C4, 1, FX_EXTENDED, 0x134), fx(FX_EXTENDED, 0x130), fx(FX_EXTENDED, 0x14A)}, VOLUME,
       V{52, 52, 52, 52, 52, 52, 56, 56, 56, 56, 56, 56, 46}},
      {"global volume slide down 3 with memory, clamped",
       {note_fx(C4, 1, FX_GLOBAL_VOLSLIDE, 0x03), fx(FX_GLOBAL_VOLSLIDE, 0)}, GLOBAL,
       V{64, 61, 58, 55, 52, 49, 49, 46, 43, 40, 37, 34}},
      {"set global volume caps at 64", {note_fx(C4, 1, FX_SET_GLOBAL_VOLUME, 0x80)}, GLOBAL, V{64}},
      {"set volume", {note_fx(C4, 1, FX_SET_VOLUME, 20)}, VOLUME, V{20, 20}},
  });
}

// Arpeggio 47 cycles base, +4 and +7 semitones tick by tick (1712, 1356, 1140). Retrigger 63
// scales the volume to two thirds on tick 3: 48 · 2 / 3 = 32. Pan slide 20 moves right 2 on each
// of ticks 1–5.
TEST_F(Effects, WaveformsArpeggioTremorRetrigger) {
  check({
      {"square vibrato 81 (set by E42): +7 until the position wraps to negative",
       {note_fx(C4, 1, FX_EXTENDED, 0x42), fx(FX_VIBRATO, 0x81)}, OUT_PERIOD,
       V{1712, 1712, 1712, 1712, 1712, 1712, 1719, 1719, 1719, 1719, 1719, 1705}},
      {"arpeggio 47: base, +4, +7 semitones on the octave-0 grid",
       {note_fx(C4, 1, FX_ARPEGGIO, 0x47)}, OUT_PERIOD, V{1712, 1356, 1140, 1712, 1356, 1140}},
      {"S3M arpeggio 0 reuses the last parameter",
       {note_fx(C4, 1, FX_S3M_ARPEGGIO, 0x47), fx(FX_S3M_ARPEGGIO, 0)}, OUT_PERIOD,
       V{1712, 1356, 1140, 1712, 1356, 1140, 1712, 1356, 1140, 1712, 1356, 1140}},
      {"tremor 21: three ticks on, two off, only while repeated",
       {note_fx(C4, 1, FX_TREMOR, 0x21), fx(FX_TREMOR, 0x21), note(0, 0)}, OUT_VOLUME,
       V{48, 48, 48, 48, 0, 0, 48, 48, 48, 48, 0, 0, 48, 48, 48, 48, 48, 48}},
      {"retrigger 63: tick 3 only, volume to 2v/3", {note_fx(C4, 1, FX_RETRIG_VOLSLIDE, 0x63)},
       VOLUME, V{48, 48, 48, 32, 32, 32}},
      {"note cut EC2", {note_fx(C4, 1, FX_EXTENDED, 0xC2)}, VOLUME, V{48, 48, 0, 0, 0, 0}},
      {"note cut EC0 at once", {note_fx(C4, 1, FX_EXTENDED, 0xC0)}, VOLUME, V{0, 0}},
      {"pan slide right 2 with memory",
       {note_fx(C4, 1, FX_PAN_SLIDE, 0x20), fx(FX_PAN_SLIDE, 0)}, PAN,
       V{0, 2, 4, 6, 8, 10, 10, 12, 14, 16, 18, 20}},
      {"pan slide left clamps at 0", {note_fx(C4, 1, FX_PAN_SLIDE, 0x03)}, PAN, V{0, 0, 0}},
  });
}

TEST_F(Effects, VibratoAdvancesSixteenPerTickAtSpeed41) {
  start({note_fx(C4, 1, FX_VIBRATO, 0x41)});
  ticks(6);
  EXPECT_EQ(channels[0].vibrato_pos, 80);  // five later ticks of 16
  EXPECT_EQ(channels[0].vibrato_depth, 1);
}

// Wave shapes at chosen positions, through the every-tick step.
TEST_F(Effects, VibratoAndTremoloWaveforms) {
  // Each case gives a waveform number, a position to set, and the expected offset, (wave value ×
  // depth 15) >> shift 5. Sine at 32 gives 180 · 15 >> 5 = 84 and at −32 gives −84. The ramp's
  // negative half uses 255 minus the table value, 63 at −32.
  struct WaveCase {
    int wave, pos, expect;
  };
  const WaveCase cases[] = {
      {0, 32, (180 * 15) >> 5},          // sine entry 8
      {0, -32, -((180 * 15) >> 5)},      // negative half
      {1, 32, (64 * 15) >> 5},           // ramp 8i
      {1, -32, -(((255 - 192) * 15) >> 5)},
      {2, 100, (255 * 15) >> 5},         // square
      {2, -100, -((255 * 15) >> 5)},
  };
  // One real tick sets up channel 0 with a playing note. The tick counter is then put at 1, so the
  // direct every_tick_steps calls see a tick past the row's first.
  start({note(C4, 1)});
  music_tick();
  player.tick = 1;
  CHANNEL_STATE &ch = channels[0];
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "wave " << c.wave << " pos " << c.pos);
    // Speed 0 keeps the position where the case set it. Vibrato is switched off again before
    // tremolo is tried, so each step moves only one of out_period and out_volume.
    ch.vibrato_on = -1;
    ch.vibrato_wave = c.wave;
    ch.vibrato_pos = c.pos;
    ch.vibrato_depth = 15;
    ch.vibrato_shift = 5;
    ch.vibrato_speed = 0;
    every_tick_steps(&ch);
    EXPECT_EQ(ch.out_period - ch.period, c.expect);
    ch.vibrato_on = 0;
    // The tremolo pass reuses the case's waveform, position, depth and shift on the volume side,
    // so the same expected offset applies to out_volume − volume.
    ch.tremolo_on = -1;
    ch.tremolo_wave = c.wave;
    ch.tremolo_pos = c.pos;
    ch.tremolo_depth = 15;
    ch.tremolo_shift = 5;
    every_tick_steps(&ch);
    EXPECT_EQ(ch.out_volume - ch.volume, c.expect);
    ch.tremolo_on = 0;
  }
  // Random: any value in 0..254 scaled by the depth.
  ch.vibrato_on = -1;
  ch.vibrato_wave = 3;
  for (int i = 0; i < 200; i++) {
    ch.vibrato_pos = 4;
    every_tick_steps(&ch);
    EXPECT_LE(std::abs(ch.out_period - ch.period), (254 * 15) >> 5);
  }
}

// Flags 0 select the non-linear grid. 1712 lies on it, so parameter 4 lands four semitones on at
// 1356, while parameter 0 still moves one semitone, to 1616.
TEST_F(Effects, ArpeggioSearch) {
  player.mod_flags = 0;
  EXPECT_EQ(arpeggio_note(1712, 0), 1616);  // on the grid: one semitone further
  EXPECT_EQ(arpeggio_note(1712, 4), 1356);
  EXPECT_EQ(arpeggio_note(1700, 3), 5424 >> 2);  // off the grid: from the next note up
  EXPECT_LE(arpeggio_note(3, 2), 3);  // far below the grid: the search still ends
  // On the XM linear scale a semitone is 64 units. Parameter 7 from 4608 gives 4608 − 7 · 64 =
  // 4160, written as 7744 − 64 · 56. A period of 10 is too small to move.
  player.mod_flags = FLAG_XM | FLAG_LINEAR;
  EXPECT_EQ(arpeggio_note(4608, 0), 4544);
  EXPECT_EQ(arpeggio_note(4608, 7), 7744 - 64 * 56);
  EXPECT_EQ(arpeggio_note(10, 7), 10);
}

// Each entry counts the voice starts made during that tick alone, because the log is cleared
// before it. ED7 never sounds, since 7 is not below the row's six ticks.
TEST_F(Effects, RetriggerNoteDelayAndOffsetReachTheVoice) {
  struct Case {
    const char *what;
    Cell row0;
    std::vector<int> starts_per_tick;
  };
  const Case cases[] = {
      {"retrigger with volume 63 restarts on tick 3", note_fx(C4, 1, FX_RETRIG_VOLSLIDE, 0x63),
       {1, 0, 0, 1, 0, 0}},
      {"retrigger E92 every second tick", note_fx(C4, 1, FX_EXTENDED, 0x92), {1, 0, 1, 0, 1, 0}},
      {"note delay ED3 sounds on tick 3", note_fx(C4, 1, FX_EXTENDED, 0xD3), {0, 0, 0, 1, 0, 0}},
      {"note delay not below the speed never sounds", note_fx(C4, 1, FX_EXTENDED, 0xD7),
       {0, 0, 0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    start({c.row0});
    std::vector<int> starts;
    for (int t = 0; t < 6; t++) {
      recorder::clear_log();
      music_tick();
      starts.push_back(recorder::voices[0].starts);
    }
    EXPECT_EQ(starts, c.starts_per_tick);
    music_stop();
  }
}

// Offsets are in units of 256 frames, so 0x10 starts at 4096. The second row's 0 reuses 4096, and
// the third row has no note, so nothing restarts. 0x30 would start at 12288, past the 10000-frame
// sample.
TEST_F(Effects, SampleOffset) {
  start({note_fx(C4, 1, FX_SAMPLE_OFFSET, 0x10), note_fx(C4, 1, FX_SAMPLE_OFFSET, 0),
         fx(FX_SAMPLE_OFFSET, 0x20), note_fx(C4, 1, FX_SAMPLE_OFFSET, 0x30)});
  music_tick();
  EXPECT_EQ(recorder::voices[0].position, 4096);
  ticks(5);
  recorder::clear_log();
  music_tick();  // P = 0 starts at the previous offset
  EXPECT_EQ(recorder::count("position", 0), 1);
  EXPECT_EQ(recorder::voices[0].position, 4096);
  ticks(5);
  recorder::clear_log();
  music_tick();  // no note, no sample: nothing
  EXPECT_EQ(recorder::count("position", 0), 0);
  EXPECT_EQ(recorder::count("start", 0), 0);
  ticks(5);
  recorder::clear_log();
  music_tick();  // 0x3000 lies past the 10000-frame sample: the note stays mute
  EXPECT_EQ(recorder::count("position", 0), 0);
  EXPECT_EQ(recorder::count("start", 0), 0);
  EXPECT_FALSE(recorder::voices[0].running);
}

// S3M pan maps 0..128 onto 0..255 (64 → 127, 128 → 255) and puts 200, beyond that range, at 0. E8F
// gives 15 · 17 = 255. The channel value must also reach the voice.
TEST_F(Effects, PanSettings) {
  struct Case {
    Cell cell;
    int pan;
  };
  const Case cases[] = {
      {note_fx(C4, 1, FX_SET_PAN, 200), 200},   {note_fx(C4, 1, FX_S3M_SET_PAN, 0), 0},
      {note_fx(C4, 1, FX_S3M_SET_PAN, 64), 127}, {note_fx(C4, 1, FX_S3M_SET_PAN, 128), 255},
      {note_fx(C4, 1, FX_S3M_SET_PAN, 200), 0},  {note_fx(C4, 1, FX_EXTENDED, 0x8F), 255},
      {note_fx(C4, 1, FX_EXTENDED, 0x103), 187}, {note_fx(C4, 1, FX_EXTENDED, 0x10A), 34},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pan);
    start({c.cell});
    music_tick();
    EXPECT_EQ(channels[0].pan, c.pan);
    EXPECT_EQ(recorder::voices[0].pan, c.pan);
    music_stop();
  }
}

// Volume-column bytes 0x10–0x50 set volume b − 0x10 (0x40 → 48, 0x50 → 64), while 0x51 and 0x5F
// leave it alone. 0x6y/0x7y store a slide of ∓y for later ticks. 0x8y/0x9y change volume by y at
// once (0x8F: 48 − 15 = 33). 0xCy sets pan y · 17 (4 → 68).
TEST_F(Effects, VolumeColumn) {
  struct Case {
    int b;
    int volume;      // after the row's first tick
    int vol_slide;
    int pan;
  };
  const Case cases[] = {
      {0x40, 48, 0, 0}, {0x50, 64, 0, 0},  {0x10, 0, 0, 0},   {0x51, 48, 0, 0},
      {0x5F, 48, 0, 0}, {0x65, 48, -5, 0}, {0x75, 48, 5, 0},  {0x83, 45, 0, 0},
      {0x93, 51, 0, 0}, {0x9F, 63, 0, 0},  {0xC4, 48, 0, 68}, {0x8F, 33, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.b);
    start({volcol(C4, 1, c.b)});
    music_tick();
    EXPECT_EQ(channels[0].volume, c.volume);
    EXPECT_EQ(channels[0].vol_slide, c.vol_slide);
    EXPECT_EQ(channels[0].pan, c.pan);
    music_stop();
  }
  // Vibrato speed alone does not switch vibrato on; the depth command does.
  start({volcol(C4, 1, 0xA4), volcol(0, 0, 0xB3)});
  music_tick();
  EXPECT_EQ(channels[0].vibrato_speed, 16);
  EXPECT_EQ(channels[0].vibrato_on, 0);
  ticks(6);
  EXPECT_EQ(channels[0].vibrato_on, -1);
  EXPECT_EQ(channels[0].vibrato_depth, 3);
  music_stop();
  // Pan slides with their own memories.
  start({volcol(C4, 1, 0xE3), volcol(0, 0, 0xE0), volcol(0, 0, 0xD2)});
  EXPECT_EQ(trace(14, [] { return channels[0].pan; }),
            (V{0, 3, 6, 9, 12, 15, 15, 18, 21, 24, 27, 30, 30, 28}));
}

// Key-off and fade-out need an XM instrument.
class KeyOff : public PlayerTest {
 protected:
  // Builds an XM linear-period module with note 49 on row 0 and off_cell on row 1, which is read
  // on tick 6.
  ZODED *start(bool envelope, Cell off_cell) {
    ModuleBuilder b(1, FLAG_XM | FLAG_LINEAR);
    b.sample({1000, 64, 128});
    INSTRUMENT_INFO in = plain_instrument(0);
    if (envelope) {
      // Two points, both at 64, with sustain on point 0 hold full volume until key-off, so any
      // drop afterwards comes from the fade-out.
      in.vol_env_type = ENV_ON | ENV_SUSTAIN;
      in.vol_env_points = 2;
      in.vol_env_value[0] = 64;
      in.vol_env_value[1] = 64;
      in.vol_env_pos[1] = 100;
      in.vol_sustain_start = in.vol_sustain_end = 0;
    }
    // A fall of 8192 per tick takes the fade volume from 32768 to 0 in four steps.
    in.fadeout = 8192;
    b.instrument(in);
    const int p = b.pattern(4);
    b.cell(p, 0, 0, note(49, 1)).cell(p, 1, 0, off_cell);
    return play(b);
  }
};

// Both the key-off note and the key-off effect are tried. With no volume envelope, the channel's
// and the voice's volume are 0 after row 1's first tick.
TEST_F(KeyOff, WithoutEnvelopeSilencesAtOnce) {
  for (Cell off : {note(KEY_OFF, 0), fx(FX_KEY_OFF, 0)}) {
    start(false, off);
    ticks(7);
    EXPECT_EQ(channels[0].volume, 0);
    EXPECT_EQ(recorder::voices[0].volume, 0);
    music_stop();
  }
}

// Six ticks leave row 1 unread, with full voice volume and an untouched fade of 32768. The channel
// volume stays 64 throughout; only the fade volume reaches 0.
TEST_F(KeyOff, WithEnvelopeFadesOut) {
  start(true, note(KEY_OFF, 0));
  ticks(6);
  EXPECT_EQ(recorder::voices[0].volume, 255);
  EXPECT_EQ(channels[0].fade_volume, 32768);
  std::vector<int> volumes;
  for (int i = 0; i < 5; i++) {
    music_tick();
    volumes.push_back(recorder::voices[0].volume);
  }
  // The mix uses the fade volume before this tick's fall: 32768, 24576, 16384, 8192, 0.
  EXPECT_EQ(volumes, (V{255, 191, 127, 63, 0}));
  EXPECT_EQ(channels[0].volume, 64);
  EXPECT_EQ(channels[0].fade_volume, 0);
}

// A note-cut note on row 1 zeroes the channel volume by that row's first tick.
TEST_F(KeyOff, NoteCutNoteSilences) {
  start(false, note(NOTE_CUT, 0));
  ticks(7);
  EXPECT_EQ(channels[0].volume, 0);
}

}  // namespace
