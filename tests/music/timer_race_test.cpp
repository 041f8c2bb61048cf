// The real Allegro timer runs music_tick on its own thread while the main flow plays, stops,
// seeks, pauses, resumes and changes volume and speed for about three seconds. The voices are
// silent (no sound driver needed); under ThreadSanitizer this is the race check of the hand-off.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "music/inspect.h"
#include "music/music.h"
#include "music/voice.h"
#include "tests/support/module_builder.h"

namespace {

// Silent voices, but the real timer.
music_voice_ops silent_with_timer() {
  music_voice_ops ops = *music_silent_voice_ops();
  ops.install_int_ex = install_int_ex;
  ops.remove_int = remove_int;
  return ops;
}

ModuleBuilder busy_module(int loop_rows) {
  ModuleBuilder b(4);
  b.speed(1).tempo(255).sample({4000, 64, 8363, LOOP_ON});
  const int p = b.pattern(loop_rows);
  for (int r = 0; r < loop_rows; r++) {
    b.cell(p, r, 0, note_fx(8363 + r * 100, 1, FX_VIBRATO, 0x44));
    b.cell(p, r, 1, note_fx(0, 0, FX_VOLSLIDE, 0x01));
    b.cell(p, r, 2, note_fx(4000, 1, FX_ARPEGGIO, 0x37));
  }
  b.cell(p, loop_rows - 1, 3, fx(FX_SET_TEMPO, 0x05));  // tempo changes from the timer thread
  b.orders({0, 0, 0});
  return b;
}

TEST(TimerRace, ControlOperationsWhileTheTimerTicks) {
  ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0) << "needs an X display";
  ASSERT_EQ(install_timer(), 0);
  const music_voice_ops ops = silent_with_timer();
  music_set_voice_ops(&ops);
  ASSERT_EQ(music_install(8), 1);
  ZODED *a = busy_module(4).build();
  ZODED *b = busy_module(3).build();

  unsigned rows_before = music_rows_read();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int round = 0;
  while (std::chrono::steady_clock::now() < until) {
    ZODED *m = (round & 1) ? a : b;
    music_play(m, round % 3 != 0);
    rest(2);
    music_seek(round % 4);
    music_set_volume(round * 37 % 300);
    rest(1);
    music_pause();
    music_resume();
    music_toggle_pause();
    music_toggle_pause();
    music_next();
    music_set_speed(50 + round % 300);
    music_set_pitch(80 + round % 50);
    rest(2);
    music_previous();
    (void)music_is_playing();
    (void)music_is_paused();
    int position = -1, row = -1;
    music_position_snapshot(&position, &row);  // what zibmod play shows while the timer ticks
    EXPECT_TRUE(position >= 0 && position <= 257 && row >= 0 && row < 4) << position << " " << row;
    if (round % 5 == 0) music_stop();
    round++;
  }
  music_play(a, 1);
  // Watch the song as zibmod play does, with no control operation in between to order the reads.
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < 100; i++) {
    int position = -1, row = -1;
    music_position_snapshot(&position, &row);
    seen.insert({position, row});
    rest(1);
  }
  EXPECT_GT(seen.size(), 2u);  // the rows went by
  for (auto &[position, row] : seen)
    EXPECT_TRUE(position >= 0 && position < 3 && row >= 0 && row < 4) << position << " " << row;
  EXPECT_GT(music_rows_read(), rows_before);  // the timer really ran the player
  EXPECT_EQ(music_is_playing(), -1);
  music_destroy(a);  // stops it first
  EXPECT_EQ(music_is_playing(), 0);
  music_destroy(b);
  music_remove();
  music_set_voice_ops(nullptr);
  allegro_exit();
}

}  // namespace
