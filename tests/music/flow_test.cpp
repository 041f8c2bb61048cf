// Song flow: first tick, rows per speed, breaks, jumps, pattern loop and delay, seeks, song end,
// and modules whose tables do not hold what their headers promise.
#include "tests/music/player_fixture.h"

namespace {

constexpr int C4 = 8363;  // a note of frequency 8363 on a sample of middle-C rate 8363

using Walk = std::vector<std::pair<int, int>>;

class Flow : public PlayerTest {};

// Channel 1 plays twice C4, period 856, so its frequency is 14318184 / 856 = 16726. Its sample
// volume 40 goes through the same scaling that turns 64 into 255. The two channels sit at pans 0
// and 255.
TEST_F(Flow, FirstTickStartsRowZeroOnTheVoice) {
  ModuleBuilder b(2);
  b.sample({1000, 64, 8363, LOOP_ON});
  b.sample({1000, 40, 8363, LOOP_ON | LOOP_PINGPONG});
  const int p = b.pattern(4);
  b.cell(p, 0, 0, note(C4, 1)).cell(p, 0, 1, note(C4 * 2, 2));
  ZODED *m = play(b);
  music_tick();
  EXPECT_EQ(music_current_position(), 0);
  EXPECT_EQ(music_current_row(), 0);
  EXPECT_EQ(music_current_tick(), 0);
  const RecordedVoice &v0 = recorder::voices[0], &v1 = recorder::voices[1];
  EXPECT_TRUE(v0.running);
  EXPECT_EQ(v0.sample, &m->samples[0]);
  EXPECT_EQ(v0.frequency, 8363);
  EXPECT_EQ(v0.volume, 255);
  EXPECT_EQ(v0.pan, 0);
  EXPECT_EQ(v0.playmode, PLAYMODE_LOOP);
  EXPECT_EQ(v1.sample, &m->samples[1]);
  EXPECT_EQ(v1.frequency, 14318184 / 856);
  EXPECT_EQ(v1.volume, (((40 * 64 * 32768) >> 19) * 255 * 64) >> 14);
  EXPECT_EQ(v1.pan, 255);
  EXPECT_EQ(v1.playmode, PLAYMODE_LOOP | PLAYMODE_BIDIR);
  EXPECT_EQ(recorder::last_interval, MUSIC_TIMER_UNITS_PER_MINUTE / 3000);  // 125 bpm: 50 ticks per second
}

// Rows are read on ticks 0, 6, 12, 18 and 24. The fifth, at tick 24, is row 0 of position 1, so
// the row counter grows by 5 over 30 ticks.
TEST_F(Flow, SpeedSixReadsARowEverySixthTick) {
  ModuleBuilder b(1);
  b.sample();
  b.pattern(4);
  b.pattern(4);
  play(b);
  const unsigned before = music_rows_read();
  const Walk w = walk(30);
  EXPECT_EQ(w[0], std::make_pair(0, 0));
  EXPECT_EQ(w[5], std::make_pair(0, 0));
  EXPECT_EQ(w[6], std::make_pair(0, 1));
  EXPECT_EQ(w[23], std::make_pair(0, 3));
  EXPECT_EQ(w[24], std::make_pair(1, 0));
  EXPECT_EQ(music_rows_read() - before, 5u);
}

// loop is passed to play. row0_of_position1 places effects in row 0 of the second order.
// after_ticks is how long the walk runs, and playing is the music_is_playing value expected
// afterwards.
struct JumpCase {
  const char *what;
  int loop;
  std::vector<std::pair<int, Cell>> row0_of_position1;  // (channel, cell)
  int after_ticks;
  std::pair<int, int> expect;  // (position, row), ignored when the song has ended
  int playing;
};

// At speed 1 each tick reads one row: ticks 0–15 cover pattern 0, tick 16 reads position 1 row 0
// with the effects, and tick 17 shows where they led. Break parameters read as two decimal digits,
// so 0x10 means row 10 and 0x99 means row 99, past the 16 rows.
TEST_F(Flow, BreaksAndJumps) {
  const JumpCase cases[] = {
      {"break to row 10 from the last position of a looping song", -1,
       {{0, fx(FX_PATTERN_BREAK, 0x10)}}, 18, {0, 10}, -1},
      {"jump past the end of a looping song continues at 0", -1,
       {{0, fx(FX_POSITION_JUMP, 5)}}, 18, {0, 0}, -1},
      {"jump past the end of a song played once ends it", 0,
       {{0, fx(FX_POSITION_JUMP, 5)}}, 18, {0, 0}, 0},
      {"jump and break in one row: jump's position, break's row", 0,
       {{0, fx(FX_POSITION_JUMP, 0)}, {1, fx(FX_PATTERN_BREAK, 0x05)}}, 18, {0, 5}, -1},
      {"break and jump in the other channel order", 0,
       {{0, fx(FX_PATTERN_BREAK, 0x05)}, {1, fx(FX_POSITION_JUMP, 0)}}, 18, {0, 5}, -1},
      {"break past the target's rows starts it from the top", -1,
       {{0, fx(FX_PATTERN_BREAK, 0x99)}}, 18, {0, 0}, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ModuleBuilder b(2);
    b.speed(1).sample();
    b.pattern(16);
    const int p1 = b.pattern(16);
    for (auto &cell : c.row0_of_position1) b.cell(p1, 0, cell.first, cell.second);
    b.orders({0, 1});
    play(b, c.loop);
    const Walk w = walk(c.after_ticks);
    EXPECT_EQ(w[16], std::make_pair(1, 0));
    EXPECT_EQ(music_is_playing(), c.playing);
    if (c.playing) {
      EXPECT_EQ(w[17], c.expect);
    }
    music_stop();
  }
}

// Ticks 0–1 play pattern 0, and tick 2 reads position 1 with jump 9 and tempo 80. Position 9 lies
// past the two orders of a looping song, so tick 3 is back at (0, 0). Tempo 80 is kept, so the
// interval is one minute over 80 × 24.
TEST_F(Flow, JumpWithoutRestartKeepsTempo) {
  ModuleBuilder b(2);
  b.speed(1).sample();
  b.pattern(2);
  const int p1 = b.pattern(2);
  b.cell(p1, 0, 0, fx(FX_POSITION_JUMP, 9)).cell(p1, 0, 1, fx(FX_SPEED_TEMPO, 80));
  b.orders({0, 1});
  play(b, -1);
  const Walk w = walk(4);
  EXPECT_EQ(w[3], std::make_pair(0, 0));
  EXPECT_EQ(player.cur_tempo, 80);  // no restart: the module's 125 did not come back
  EXPECT_EQ(recorder::last_interval, MUSIC_TIMER_UNITS_PER_MINUTE / (80 * 24));
}

// E60 on row 1 marks the loop start and E62 on row 3 sends play back twice, so rows 1–3 run three
// times before row 4. Each entry is position × 100 + row.
TEST_F(Flow, PatternLoopPlaysThreeTimesThenContinues) {
  ModuleBuilder b(1);
  b.speed(1).sample();
  const int p = b.pattern(6);
  b.cell(p, 1, 0, fx(FX_EXTENDED, 0x60)).cell(p, 3, 0, fx(FX_EXTENDED, 0x62));
  b.pattern(2);
  play(b);
  std::vector<int> rows;
  for (auto &pr : walk(13)) rows.push_back(pr.first * 100 + pr.second);
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 100}));
}

// At speed 2, rows 0 and 1 are read on ticks 0 and 2. EE2 on row 1 holds it for four more ticks,
// during which no voice call is made at all; the tick after that reads row 2.
TEST_F(Flow, PatternDelayHoldsPlayerAndVoices) {
  ModuleBuilder b(1);
  b.speed(2).sample();
  const int p = b.pattern(4);
  b.cell(p, 0, 0, note_fx(C4, 1, FX_VOLSLIDE, 0x01));
  b.cell(p, 1, 0, fx(FX_EXTENDED, 0xE2));
  play(b);
  ticks(4);  // row 1 is read on the third tick; its second tick still runs
  recorder::clear_log();
  const Walk w = walk(4);
  EXPECT_TRUE(recorder::calls.empty());  // no effect, no voice update: the voice goes on as it was
  EXPECT_TRUE(recorder::voices[0].running);
  for (auto &pr : w) EXPECT_EQ(pr, std::make_pair(0, 1));
  music_tick();
  EXPECT_EQ(music_current_row(), 2);
}

// Pattern 1 row 0 also carries tempo 90, so landing on position 1 through the seek shows up as
// tempo 90. The next tick acts on a seek: it stops the voice and starts the target at row 0, tick
// 0.
TEST_F(Flow, SeeksToPositionAndToStart) {
  ModuleBuilder b(1);
  b.sample();
  for (int i = 0; i < 3; i++) {
    const int p = b.pattern(4);
    b.cell(p, 0, 0, note(C4, 1));
  }
  b.cell(1, 0, 0, note_fx(C4, 1, FX_SPEED_TEMPO, 90));
  play(b);
  ticks(3);
  music_seek(1);
  recorder::clear_log();
  music_tick();
  EXPECT_EQ(recorder::count("stop", 0), 1);
  EXPECT_EQ(music_current_position(), 1);
  EXPECT_EQ(music_current_row(), 0);
  EXPECT_EQ(music_current_tick(), 0);
  EXPECT_EQ(player.cur_tempo, 90);
  music_next();
  music_tick();
  EXPECT_EQ(music_current_position(), 2);
  music_previous();  // target: position 1
  music_tick();
  EXPECT_EQ(music_current_position(), 1);
  music_seek(0);  // a full restart: tempo back to the module's
  ticks(2);
  EXPECT_EQ(player.cur_tempo, 125);
  EXPECT_EQ(music_current_position(), 0);
  EXPECT_EQ(music_current_tick(), 0);
  EXPECT_EQ(recorder::last_interval, MUSIC_TIMER_UNITS_PER_MINUTE / 3000);
  music_previous();  // at position 0: restart
  ticks(2);
  EXPECT_EQ(music_current_position(), 0);
  EXPECT_EQ(music_is_playing(), -1);
}

// restart(1) names position 1 as the loop target. Tick 4 passes the end of the two two-row orders.
// A looping song restarts, replacing tempo 100 from position 1 row 1 with 125, and its next tick
// is position 1 row 0. A song played once stops and reports its end.
TEST_F(Flow, SongEndsOnceOrLoopsToRestartPosition) {
  for (int loop : {0, -1}) {
    SCOPED_TRACE(loop);
    ModuleBuilder b(1);
    b.speed(1).restart(1).sample();
    b.pattern(2);
    const int p1 = b.pattern(2);
    b.cell(0, 0, 0, note(C4, 1)).cell(p1, 1, 0, fx(FX_SPEED_TEMPO, 100));
    b.orders({0, 1});
    play(b, loop);
    ticks(4);
    recorder::clear_log();
    music_tick();  // past the end
    EXPECT_GE(recorder::count("stop", 0), 1);
    EXPECT_EQ(music_is_playing(), loop);
    EXPECT_EQ(music_song_ended(), loop ? 0 : -1);
    if (loop) {
      EXPECT_EQ(recorder::last_interval, MUSIC_TIMER_UNITS_PER_MINUTE / 3000);  // restarted: tempo 125 again
      music_tick();
      EXPECT_EQ(music_current_position(), 1);
      EXPECT_EQ(music_current_row(), 0);
    }
    music_stop();
  }
}

// Each module breaks a promise of its header; the player must keep inside its tables.
TEST_F(Flow, DamagedModulesPlayWithoutReadingOutside) {
  // Each lambda breaks one promise of an otherwise playable three-channel module whose row 0 plays
  // a note. The faults are orders naming absent or negative patterns, a sample number beyond the
  // table, zero or falling tempo, zero speed, and break, jump, offset or extended parameters far
  // out of range.
  std::vector<std::pair<const char *, std::function<void(ModuleBuilder &)>>> cases = {
      {"order names no pattern", [](ModuleBuilder &b) { b.orders({0, 7, -3, 0}); }},
      {"sample number past the table", [](ModuleBuilder &b) { b.cell(0, 1, 0, note(C4, 9)); }},
      {"tempo 0", [](ModuleBuilder &b) { b.tempo(0); }},
      {"tempo slides below 0",
       [](ModuleBuilder &b) { b.cell(0, 1, 0, fx(FX_SET_TEMPO, 0x1F)).tempo(33); }},
      {"speed 0", [](ModuleBuilder &b) { b.speed(0); }},
      {"break far out", [](ModuleBuilder &b) { b.cell(0, 2, 0, fx(FX_PATTERN_BREAK, 0xFF)); }},
      {"jump far out", [](ModuleBuilder &b) { b.cell(0, 2, 0, fx(FX_POSITION_JUMP, 0xFF)); }},
      {"offset past the sample", [](ModuleBuilder &b) { b.cell(0, 1, 0, note_fx(C4, 1, FX_SAMPLE_OFFSET, 0xFF)); }},
      {"extended parameter out of range", [](ModuleBuilder &b) { b.cell(0, 1, 0, fx(FX_EXTENDED, 999)); }},
  };
  // 300 ticks of a looping song give each fault time to act. The timer interval must stay between
  // 1 and one minute's worth of units.
  for (auto &c : cases) {
    SCOPED_TRACE(c.first);
    ModuleBuilder b(3);
    b.sample();
    const int p = b.pattern(4);
    b.cell(p, 0, 0, note(C4, 1));
    c.second(b);
    play(b, -1);
    ticks(300);
    EXPECT_GT(music_timer_interval(), 0);
    EXPECT_LE(music_timer_interval(), MUSIC_TIMER_UNITS_PER_MINUTE);
    music_stop();
  }
}

// The only pattern is cut to zero rows and the song length far exceeds the single order built. The
// reported position must stay below 256 while the song keeps playing.
TEST_F(Flow, ZeroRowPatternsAndHugeSongLengthStayInBounds) {
  ModuleBuilder b(1);
  b.sample();
  b.pattern(4);
  ZODED *m = b.build();
  modules_.push_back(m);
  m->patterns[0].rows = 0;
  m->song_length = 1000;
  music_play(m, -1);
  ticks(200);
  EXPECT_EQ(music_is_playing(), -1);
  EXPECT_LT(music_current_position(), 256);
}

// 70 channels exceed both the reserved voices and 64. Every reserved voice starts and none beyond
// kVoices is allocated, yet the speed effect on the last channel still sets speed 3.
TEST_F(Flow, MoreChannelsThanVoicesAndThanSixtyFour) {
  ModuleBuilder b(70);
  b.sample();
  const int p = b.pattern(2);
  for (int c = 0; c < 70; c++) b.cell(p, 0, c, note(C4, 1));
  b.cell(p, 0, 69, note_fx(C4, 1, FX_SPEED_TEMPO, 3));  // row actions of every channel still act
  play(b);
  music_tick();
  EXPECT_EQ(player.cur_speed, 3);
  for (int v = 0; v < kVoices; v++) EXPECT_TRUE(recorder::voices[v].running) << v;
  EXPECT_EQ(recorder::next_voice, kVoices);  // nothing beyond the reserved voices was touched
  ticks(20);
}

// An XM module with no instruments. With two samples, instrument 5 on row 0 ends on the last
// sample at 8363; with none, nothing starts. Row 1's note 200 is then played through twelve more
// ticks.
TEST_F(Flow, XmWithoutInstrumentsOrSamplesStillPlays) {
  for (int samples : {0, 2}) {
    SCOPED_TRACE(samples);
    ModuleBuilder b(1, FLAG_XM | FLAG_LINEAR);
    for (int i = 0; i < samples; i++) b.sample({1000, 10 + i, 128});
    const int p = b.pattern(2);
    b.cell(p, 0, 0, note(49, 5)).cell(p, 1, 0, note(200, 1));
    ZODED *m = play(b);
    music_tick();
    if (samples) {
      EXPECT_EQ(recorder::voices[0].sample, &m->samples[samples - 1]);  // the last sample
      EXPECT_EQ(recorder::voices[0].frequency, 8363);
    } else {
      EXPECT_EQ(recorder::voices[0].starts, 0);
    }
    ticks(12);
    music_stop();
  }
}

}  // namespace
