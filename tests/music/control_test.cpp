// Player control through the recording voice layer: install limits, play and stop, pause,
// volume, speed and pitch ratios, sample look-up and destruction.
#include <cstring>

#include "tests/music/player_fixture.h"

namespace {

constexpr int C4 = 8363;

class Control : public PlayerTest {
 protected:
  ModuleBuilder simple(int channels = 2) {
    ModuleBuilder b(channels);
    b.sample({1000, 64, 8363, LOOP_ON});
    const int p = b.pattern(4);
    for (int c = 0; c < channels; c++) b.cell(p, 0, c, note(C4, 1));
    return b;
  }
};

TEST(ControlInstall, VoiceCountLimitsAndSecondInstall) {
  recorder::reset();
  music_set_voice_ops(&recorder::ops);
  EXPECT_EQ(music_install(0), -1);
  EXPECT_EQ(music_install(65), -1);
  EXPECT_EQ(recorder::next_voice, 0);  // nothing reserved
  recorder::refuse_after = 3;
  EXPECT_EQ(music_install(5), -1);
  EXPECT_STREQ(error_text, "ZODED : Unable to allocate enough voices");
  EXPECT_EQ(recorder::count("deallocate"), 3);  // the three it got are given back
  recorder::reset();
  EXPECT_EQ(music_install(64), 1);
  EXPECT_EQ(recorder::next_voice, 64);
  EXPECT_EQ(recorder::count("start"), 64);
  EXPECT_EQ(music_install(16), 1);  // already installed: nothing changes
  EXPECT_EQ(recorder::next_voice, 64);
  music_remove();
  EXPECT_EQ(recorder::count("deallocate"), 64);
  EXPECT_EQ(recorder::count("remove_int"), 1);
  music_set_voice_ops(nullptr);
}

TEST_F(Control, PlayNullAndErrorTextFitsItsBuffer) {
  music_play(nullptr, 0);
  EXPECT_STREQ(error_text, "Can't play a ZODED pointer with null value");
  EXPECT_EQ(music_is_playing(), 0);
  std::string long_name(300, 'x');
  music_set_error("Unable to open %s", long_name.c_str());
  EXPECT_EQ(std::strlen(error_text), sizeof error_text - 1);
}

TEST_F(Control, PlayingAnotherModuleStopsTheFirstAndReplayRestarts) {
  ZODED *a = play(simple());
  ticks(8);
  EXPECT_EQ(music_current_row(), 1);
  recorder::clear_log();
  ZODED *b = play(simple());
  EXPECT_EQ(recorder::count("stop", 0), 1);
  EXPECT_EQ(player.current_module.load(), b);
  music_play(a, 0);
  music_tick();
  EXPECT_EQ(music_current_position(), 0);
  EXPECT_EQ(music_current_row(), 0);
  EXPECT_EQ(recorder::voices[0].sample, &a->samples[0]);
}

TEST_F(Control, StopSilencesAndForgets) {
  play(simple());
  ticks(3);
  recorder::clear_log();
  music_stop();
  EXPECT_EQ(music_is_playing(), 0);
  EXPECT_EQ(recorder::count("stop"), kVoices);
  for (int v = 0; v < kVoices; v++) EXPECT_EQ(recorder::voices[v].volume, 0);
  recorder::clear_log();
  ticks(5);  // the timer stays, finds no module
  EXPECT_TRUE(recorder::calls.empty());
}

TEST_F(Control, PauseIdlesTheTickAndResumePlaysOnWhereEachVoiceStood) {
  ModuleBuilder b(3);
  b.sample({1000, 64, 8363, LOOP_ON});
  b.sample({1000, 64, 8363, 0});
  const int p = b.pattern(4);
  b.cell(p, 0, 0, note(C4, 1)).cell(p, 0, 1, note(C4, 2)).cell(p, 0, 2, note(C4, 2));
  play(b);
  music_tick();
  recorder::play(0, 2700);  // looped round to 700
  recorder::play(1, 300);
  recorder::play(2, 5000);  // ended
  ASSERT_EQ(recorder::get_position(0), 700);
  ASSERT_EQ(recorder::get_position(2), -1);

  music_pause();
  EXPECT_EQ(music_is_paused(), -1);
  for (int v = 0; v < 3; v++) EXPECT_FALSE(recorder::voices[v].running) << v;
  recorder::clear_log();
  ticks(10);
  EXPECT_TRUE(recorder::calls.empty());  // the tick idles
  music_pause();  // a second pause must not lose where the voices stood
  music_resume();
  EXPECT_EQ(music_is_paused(), 0);
  EXPECT_EQ(recorder::get_position(0), 700);
  EXPECT_EQ(recorder::get_position(1), 300);
  EXPECT_EQ(recorder::count("start", 2), 0);  // played out: stays silent
  for (int v = 3; v < kVoices; v++) EXPECT_EQ(recorder::count("start", v), 0) << v;

  recorder::clear_log();
  music_resume();  // not paused: nothing to bring back
  EXPECT_TRUE(recorder::calls.empty());
  recorder::play(1, 100);
  music_toggle_pause();
  EXPECT_EQ(music_is_paused(), -1);
  music_toggle_pause();
  EXPECT_EQ(music_is_paused(), 0);
  EXPECT_EQ(recorder::get_position(1), 400);
  ticks(1);
  EXPECT_EQ(recorder::get_position(0), 700);  // the tick goes on without retriggering
}

struct PausedChange {
  const char *what;
  void (*change)();
};

// Whatever replaced the paused song must not have the old voices started under it.
TEST_F(Control, ResumeBringsNothingBackAfterStopOrSeek) {
  const PausedChange cases[] = {
      {"stop", [] { music_stop(); }},
      {"seek", [] { music_seek(1); }},
      {"previous", [] { music_previous(); }},
  };
  for (const PausedChange &k : cases) {
    ModuleBuilder b(1);
    b.sample({1000, 64, 8363, LOOP_ON});
    b.cell(b.pattern(4), 0, 0, note(C4, 1));
    b.pattern(4);
    play(b, 1);
    music_tick();
    recorder::play(0, 500);
    music_pause();
    k.change();
    recorder::clear_log();
    music_resume();
    EXPECT_EQ(recorder::count("start"), 0) << k.what;
    EXPECT_EQ(music_is_paused(), 0) << k.what;
  }
}

TEST_F(Control, VolumeIsClampedAndHeardAtOnce) {
  play(simple(1));
  music_tick();
  music_set_volume(300);
  EXPECT_EQ(music_get_volume(), 255);
  music_set_volume(0);
  EXPECT_EQ(music_get_volume(), 0);
  EXPECT_EQ(recorder::voices[0].volume, 0);
  ticks(3);
  EXPECT_EQ(recorder::voices[0].volume, 0);
  EXPECT_EQ(music_is_playing(), -1);
  music_set_volume(128);
  EXPECT_EQ(recorder::voices[0].volume, (((64 * 64 * 32768) >> 19) * 128 * 64) >> 14);
  music_set_volume(-5);
  EXPECT_EQ(music_get_volume(), 0);
  music_set_volume(255);
}

TEST_F(Control, SpeedAndPitchRatios) {
  music_set_speed(0);
  EXPECT_EQ(player.speed_ratio.load(), 1);
  EXPECT_EQ(recorder::timer_installs, 0);  // nothing plays: only stored
  play(simple(1));
  EXPECT_EQ(recorder::last_interval, MUSIC_TIMER_UNITS_PER_MINUTE / 30);  // 125 * 24 * 1 / 100
  music_set_speed(1000);
  EXPECT_EQ(player.speed_ratio.load(), 400);
  EXPECT_EQ(recorder::last_interval, MUSIC_TIMER_UNITS_PER_MINUTE / 12000);
  music_set_speed(100);
  music_set_pitch(1000);
  music_tick();
  EXPECT_EQ(recorder::voices[0].frequency, 8363 * 4);
  music_set_pitch(-3);
  music_tick();
  EXPECT_EQ(recorder::voices[0].frequency, 8363 / 100);
  music_set_pitch(100);
}

TEST_F(Control, GetSampleChecksItsArguments) {
  ModuleBuilder b = simple(1);
  ZODED *m = b.build();
  modules_.push_back(m);
  EXPECT_EQ(music_get_sample(m, 0), &m->samples[0]);
  EXPECT_EQ(music_get_sample(nullptr, 0), nullptr);
  EXPECT_STREQ(error_text, "ZODED pointer passed in is a NULL value");
  EXPECT_EQ(music_get_sample(m, 1), nullptr);
  EXPECT_STREQ(error_text, "Incorrect value of no sample found");
  EXPECT_EQ(music_get_sample(m, -1), nullptr);
}

TEST_F(Control, DestroyStopsThePlayingModuleAndFreesPartialOnes) {
  ZODED *m = simple(1).build();
  music_play(m, -1);
  ticks(2);
  music_destroy(m);
  EXPECT_EQ(music_is_playing(), 0);
  EXPECT_EQ(player.current_module.load(), nullptr);
  ticks(2);
  music_destroy(nullptr);
  // A load that failed half-way: some tables missing (ASan checks nothing leaks or double-frees).
  ZODED *partial = simple(1).build();
  std::free(partial->patterns[0].notes);
  partial->patterns[0].notes = nullptr;
  std::free(partial->sample_info);
  partial->sample_info = nullptr;
  music_destroy(partial);
}

// Released samples are read once more at release time, as a mixer finishing its buffer would:
// under AddressSanitizer a release after the free is a use-after-free.
int bytes_read_at_release = 0;

TEST_F(Control, DestroyTakesItsSamplesFromEveryVoiceBeforeFreeing) {
  music_voice_ops probe = recorder::ops;
  probe.reallocate_voice = [](int v, const SAMPLE *spl) {
    const SAMPLE *old = recorder::voices[v].sample;
    if (old && old->data)
      bytes_read_at_release += static_cast<const unsigned char *>(old->data)[0] + 1;
    recorder::reallocate(v, spl);
  };
  music_set_voice_ops(&probe);
  ZODED *a = simple(2).build();  // notes on channels 0 and 1
  ModuleBuilder one(2);
  one.sample({1000, 64, 8363, LOOP_ON});
  one.cell(one.pattern(4), 0, 0, note(C4, 1));  // channel 0 only
  ZODED *b = one.build();
  music_play(a, 1);
  music_tick();
  music_stop();
  music_play(b, 1);
  music_tick();
  ASSERT_EQ(recorder::voices[0].sample, &b->samples[0]);
  ASSERT_EQ(recorder::voices[1].sample, &a->samples[0]);  // stopped, still pointing into a

  recorder::clear_log();
  bytes_read_at_release = 0;
  music_destroy(a);  // not playing, but voice 1 still holds its sample
  EXPECT_EQ(bytes_read_at_release, 1);
  EXPECT_EQ(recorder::voices[1].sample, player.init_sample);
  EXPECT_EQ(recorder::count("reallocate"), 1);  // b's voice is left alone
  EXPECT_TRUE(recorder::voices[0].running);
  EXPECT_EQ(music_is_playing(), -1);

  music_pause();
  music_destroy(b);  // the playing (paused) module
  EXPECT_EQ(bytes_read_at_release, 2);
  EXPECT_EQ(recorder::voices[0].sample, player.init_sample);
  EXPECT_EQ(music_is_playing(), 0);
  recorder::clear_log();
  music_resume();
  EXPECT_EQ(recorder::count("start"), 0);
}

// The snapshot another thread reads must follow the tick through rows, positions, seeks and a
// looping song's restart, and always pair a position with its own row.
TEST_F(Control, PositionSnapshotFollowsTheTick) {
  ModuleBuilder b(1);
  b.speed(2).sample();
  b.pattern(3);
  const int p = b.pattern(2);
  b.cell(p, 1, 0, fx(FX_PATTERN_BREAK, 0x01));
  b.restart(1);
  play(b, 1);
  int position = -1, row = -1;
  music_position_snapshot(&position, &row);
  EXPECT_EQ(std::make_pair(position, row), std::make_pair(0, 0));
  for (int i = 0; i < 40; i++) {
    if (i == 7) music_seek(1);
    if (i == 20) music_next();
    music_tick();
    music_position_snapshot(&position, &row);
    ASSERT_EQ(std::make_pair(position, row),
              std::make_pair(music_current_position(), music_current_row()))
        << "tick " << i;
  }
  music_stop();
  music_position_snapshot(&position, nullptr);
  EXPECT_EQ(position, 0);
}

int stops_seen = 0, stops_seen_stopped = 0;

TEST_F(Control, IsPlayingAcrossSongEnds) {
  play(simple(1), 0);
  ticks(4 * 6);  // four rows of six ticks
  EXPECT_EQ(music_is_playing(), -1);
  music_tick();
  EXPECT_EQ(music_is_playing(), 0);
  // A looping song restarts inside the tick, which runs on the timer thread while the main flow
  // polls music_is_playing: probe the flag from within the restart too (it stops the voices).
  music_voice_ops probe = recorder::ops;
  probe.voice_stop = [](int v) {
    recorder::stop(v);
    stops_seen++;
    if (music_is_playing() != -1) stops_seen_stopped++;
  };
  music_set_voice_ops(&probe);
  play(simple(1), 1);
  stops_seen = stops_seen_stopped = 0;
  for (int i = 0; i < 200; i++) {
    music_tick();
    ASSERT_EQ(music_is_playing(), -1);
  }
  EXPECT_GT(stops_seen, 0);  // the song did restart
  EXPECT_EQ(stops_seen_stopped, 0);
}

}  // namespace
