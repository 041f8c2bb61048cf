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

TEST_F(Control, PauseIdlesTheTickAndResumeRestartsLiveVoices) {
  play(simple(1));
  ticks(2);
  music_pause();
  EXPECT_EQ(music_is_paused(), -1);
  EXPECT_FALSE(recorder::voices[0].running);
  recorder::clear_log();
  ticks(10);
  EXPECT_TRUE(recorder::calls.empty());
  recorder::voices[1].running = true;  // pretend voice 1 still had a position
  music_resume();
  EXPECT_EQ(music_is_paused(), 0);
  EXPECT_EQ(recorder::count("start", 1), 1);
  EXPECT_EQ(recorder::count("start", 0), 0);
  music_toggle_pause();
  EXPECT_EQ(music_is_paused(), -1);
  music_toggle_pause();
  EXPECT_EQ(music_is_paused(), 0);
  music_stop();
  EXPECT_EQ(music_is_paused(), 0);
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
  EXPECT_EQ(recorder::last_interval, 71590860L / 30);  // 125 * 24 * 1 / 100
  music_set_speed(1000);
  EXPECT_EQ(player.speed_ratio.load(), 400);
  EXPECT_EQ(recorder::last_interval, 71590860L / 12000);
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
