// A looping song's restart position: one at or past the song's end (or below 0) names no
// position to go on from, so the song goes on from position 0 and keeps sounding.
#include <algorithm>

#include "tests/music/player_fixture.h"

namespace {

constexpr int C4 = 8363;  // a note of frequency 8363: middle C for a sample of that rate

class Restart : public PlayerTest {};

TEST_F(Restart, AtOrPastTheEndLoopsFromTheStartAndKeepsSounding) {
  // Two positions of two rows at speed 1: the song's end comes every 4 rows.
  for (int restart : {2, 3, 255, 256, 100000, -1}) {
    SCOPED_TRACE(restart);
    recorder::clear_log();
    ModuleBuilder b(1);
    b.speed(1).restart(restart).sample();
    const int p0 = b.pattern(2), p1 = b.pattern(2);
    b.cell(p0, 0, 0, note(C4, 1));
    b.orders({p0, p1});
    play(b, 1);
    std::vector<int> positions;
    int starts = 0;
    for (int i = 0; i < 40; i++) {
      music_tick();
      positions.push_back(music_current_position());
      starts += recorder::voices[0].starts;
      recorder::clear_log();
    }
    EXPECT_EQ(music_is_playing(), -1);
    // Each pass takes 6 ticks (4 rows, the end, the seek to 0) and starts the note once.
    EXPECT_GE(starts, 6);
    EXPECT_GE(std::count(positions.begin() + 6, positions.end(), 1), 10)
        << "the song plays through again and again";
    music_stop();
  }
}

TEST_F(Restart, InsideTheSongIsKept) {
  ModuleBuilder b(1);
  b.speed(1).restart(1).sample();
  const int p0 = b.pattern(2), p1 = b.pattern(2);
  b.cell(p0, 0, 0, note(C4, 1));
  b.orders({p0, p1});
  play(b, 1);
  ticks(4);  // positions 0 and 1 once
  music_tick();  // past the end: restart, then seek to position 1
  music_tick();
  EXPECT_EQ(music_current_position(), 1);
  EXPECT_EQ(music_current_row(), 0);
}

TEST_F(Restart, ALoopingSongWithoutPositionsEnds) {
  ModuleBuilder b(1);
  b.sample();
  b.pattern(2);
  b.orders({});
  ZODED *m = b.build();
  modules_.push_back(m);
  m->song_length = 0;
  music_play(m, 1);
  ticks(3);
  EXPECT_EQ(music_is_playing(), 0);
  EXPECT_EQ(music_song_ended(), -1);
}

}  // namespace
