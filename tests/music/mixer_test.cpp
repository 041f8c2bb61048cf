// The software mixer: levels and pan law, playing order at loop seams, interpolation, the frame
// clock that drives the timer, and the real player heard through it (pitch, level, song end).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <functional>
#include <vector>

#include "music/inspect.h"
#include "music/mixer.h"
#include "tests/support/module_builder.h"

namespace {

const music_voice_ops &ops() { return *music_mixer_voice_ops(); }

// A 16-bit mono SAMPLE over signed points, owning its data.
struct Sample16 {
  std::vector<uint16_t> data;
  SAMPLE spl{};
  Sample16(const std::vector<int> &points, int loop_start = 0, int loop_end = -1, int freq = 44100) {
    for (int p : points) data.push_back(static_cast<uint16_t>(p + 32768));
    spl.bits = 16;
    spl.freq = freq;
    spl.len = data.size();
    spl.loop_start = loop_start;
    spl.loop_end = loop_end < 0 ? data.size() : static_cast<unsigned long>(loop_end);
    spl.data = data.data();
  }
};

// Frames of a stereo buffer.
struct Stereo {
  std::vector<int16_t> pcm;
  int frames() const { return static_cast<int>(pcm.size() / 2); }
  int left(int i) const { return pcm[2 * i]; }
  int right(int i) const { return pcm[2 * i + 1]; }
};

Stereo render(int frames) {
  Stereo s;
  s.pcm.resize(2 * static_cast<size_t>(frames));
  music_mixer_render(s.pcm.data(), frames);
  return s;
}

// A started voice on spl at the given rate, volume and pan.
int play(const SAMPLE *spl, int freq, int playmode = PLAYMODE_PLAY, int volume = 255, int pan = 0) {
  const int v = ops().allocate_voice(spl);
  EXPECT_GE(v, 0);
  ops().voice_set_frequency(v, freq);
  ops().voice_set_volume(v, volume);
  ops().voice_set_pan(v, pan);
  ops().voice_set_playmode(v, playmode);
  ops().voice_start(v);
  return v;
}

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override { music_mixer_reset(); }
  void TearDown() override { music_mixer_reset(); }
};

TEST_F(Mixer, VolumeAndPanFollowAllegrosLinearLaw) {
  // A constant signal, so each side's level is a single number: point * gain.
  Sample16 s(std::vector<int>(64, 16000));
  struct Case {
    int volume, pan;
    double left, right;  // gains
  } cases[] = {
      {255, 0, 1.0, 0.0},
      {255, 128, 127.0 / 255, 128.0 / 255},
      {255, 255, 0.0, 1.0},
      {255, 64, 191.0 / 255, 64.0 / 255},
      {128, 128, 128.0 * 127 / 65025, 128.0 * 128 / 65025},
      {32, 0, 32.0 / 255, 0.0},
      {0, 128, 0.0, 0.0},
  };
  for (const Case &c : cases) {
    music_mixer_reset();
    play(&s.spl, 44100, PLAYMODE_LOOP, c.volume, c.pan);
    const Stereo out = render(200);
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    for (int i : {0, 63, 64, 199}) {
      EXPECT_NEAR(out.left(i), 16000 * c.left, 1.0);
      EXPECT_NEAR(out.right(i), 16000 * c.right, 1.0);
    }
  }
}

TEST_F(Mixer, VoicesAddUpAndSaturate) {
  Sample16 loud(std::vector<int>(8, 30000)), quiet(std::vector<int>(8, -1000));
  play(&loud.spl, 44100, PLAYMODE_LOOP, 255, 0);
  play(&quiet.spl, 44100, PLAYMODE_LOOP, 255, 0);
  EXPECT_EQ(render(4).left(3), 29000);
  play(&loud.spl, 44100, PLAYMODE_LOOP, 255, 0);
  EXPECT_EQ(render(4).left(3), 32767);  // 59000 does not fit: held at full scale, not wrapped
}

// The frames a voice plays at one sample frame per output frame, as points of a ramp sample
// whose frame f holds 100 * (f + 1): exact, since no interpolation is involved.
std::vector<int> played_frames(Sample16 *s, int playmode, int frames) {
  music_mixer_reset();
  play(&s->spl, 44100, playmode);
  const Stereo out = render(frames);
  std::vector<int> f;
  for (int i = 0; i < frames; i++) f.push_back(out.left(i) / 100 - 1);
  return f;
}

std::vector<int> ramp(int len) {
  std::vector<int> p;
  for (int f = 0; f < len; f++) p.push_back(100 * (f + 1));
  return p;
}

std::vector<int> seq(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<int> run(int from, int to) {  // from .. to inclusive, either direction
  std::vector<int> out;
  for (int f = from;; f += from <= to ? 1 : -1) {
    out.push_back(f);
    if (f == to) break;
  }
  return out;
}

TEST_F(Mixer, LoopsTurnExactlyAtTheirFrames) {
  const int kSilent = -1;  // 0 / 100 - 1
  struct Case {
    const char *name;
    int len, loop_start, loop_end, playmode;
    std::vector<int> expected;
  } cases[] = {
      {"no loop", 16, 4, 12, PLAYMODE_PLAY, seq({run(0, 15), {kSilent, kSilent}})},
      {"forward", 16, 4, 12, PLAYMODE_LOOP, seq({run(0, 11), run(4, 11), run(4, 11), {4}})},
      {"ping-pong", 16, 4, 12, PLAYMODE_LOOP | PLAYMODE_BIDIR,
       seq({run(0, 11), run(11, 4), run(4, 11), run(11, 4), {4, 5}})},
      {"one-frame forward", 16, 11, 12, PLAYMODE_LOOP, seq({run(0, 11), {11, 11, 11}})},
      {"one-frame ping-pong", 16, 11, 12, PLAYMODE_LOOP | PLAYMODE_BIDIR, seq({run(0, 11), {11, 11, 11}})},
      {"loop from frame 0", 6, 0, 6, PLAYMODE_LOOP | PLAYMODE_BIDIR, seq({run(0, 5), run(5, 0), {0, 1}})},
      {"loop end past the sample", 8, 4, 500, PLAYMODE_LOOP, seq({run(0, 7), run(4, 7), {4}})},
      {"loop start after its end", 8, 6, 3, PLAYMODE_LOOP, seq({run(0, 7), {kSilent, kSilent}})},
  };
  for (Case &c : cases) {
    Sample16 s(ramp(c.len), c.loop_start, c.loop_end);
    EXPECT_EQ(played_frames(&s, c.playmode, static_cast<int>(c.expected.size())), c.expected) << c.name;
  }
}

TEST_F(Mixer, InterpolatesTowardsTheNextFrameInPlayingOrder) {
  // Half a frame per output frame: every other output lies halfway to the next frame played.
  Sample16 s(ramp(8), 2, 6);
  struct Case {
    int playmode;
    std::vector<int> expected;  // left channel
  } cases[] = {
      // ... 5, 6 then back to 3: 600 -> 300 passes 450
      {PLAYMODE_LOOP, {100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 450, 300, 350}},
      // ... 5, 6, 6, 5, 4, 3, 3, 4: halfway between equal neighbours is the frame itself
      {PLAYMODE_LOOP | PLAYMODE_BIDIR,
       {100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 600, 600, 550, 500, 450, 400, 350, 300,
        300, 300, 350}},
      // past the last frame of an unlooped sample nothing is invented: it holds, then ends
      {PLAYMODE_PLAY, {100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750, 800, 800, 0}},
  };
  for (Case &c : cases) {
    music_mixer_reset();
    play(&s.spl, 22050, c.playmode);
    const Stereo out = render(static_cast<int>(c.expected.size()));
    std::vector<int> left;
    for (int i = 0; i < out.frames(); i++) left.push_back(out.left(i));
    EXPECT_EQ(left, c.expected) << "playmode " << c.playmode;
  }
}

// The order of mixer.h written out plainly, one frame at a time in doubles: what the fast
// stretches must agree with at any step, across many seams.
std::vector<double> reference_voice(const std::vector<int> &pts, int ls, int le, int mode, double step,
                                    int frames) {
  const int len = static_cast<int>(pts.size());
  auto order = [&](long k) -> int {  // frame at index k, -1 past an unlooped end
    if (!(mode & PLAYMODE_LOOP)) return k < len ? static_cast<int>(k) : -1;
    if (k < le) return static_cast<int>(k);
    const int span = le - ls, period = (mode & PLAYMODE_BIDIR) ? 2 * span : span;
    const long j = (k - ls) % period;
    return static_cast<int>(j < span ? ls + j : ls + period - 1 - j);
  };
  std::vector<double> out;
  for (int i = 0; i < frames; i++) {
    const double x = i * step;
    const long k = static_cast<long>(x);
    const int a = order(k);
    if (a < 0) {
      out.push_back(0);
      continue;
    }
    const int b = order(k + 1) < 0 ? a : order(k + 1);
    out.push_back(pts[a] + (pts[b] - pts[a]) * (x - k));
  }
  return out;
}

TEST_F(Mixer, FastStretchesAgreeWithThePlainOrderAtAnyStep) {
  std::vector<int> pts;
  for (int f = 0; f < 37; f++) pts.push_back(static_cast<int>(20000 * std::sin(f * 0.7) + 50 * f));
  const int modes[] = {PLAYMODE_PLAY, PLAYMODE_LOOP, PLAYMODE_LOOP | PLAYMODE_BIDIR};
  const int rates[] = {5000, 30011, 44100, 97000, 400000};
  for (int mode : modes) {
    for (int rate : rates) {
      Sample16 s(pts, 9, 31);
      music_mixer_reset();
      play(&s.spl, rate, mode);
      const int frames = 3000;
      const Stereo out = render(frames);
      const double step = static_cast<double>((uint64_t{static_cast<uint64_t>(rate)} << 32) / 44100) /
                          4294967296.0;
      const std::vector<double> want = reference_voice(pts, 9, 31, mode, step, frames);
      int worst = 0;
      double err = 0;
      for (int i = 0; i < frames; i++) {
        if (std::fabs(out.left(i) - want[i]) > err) {
          err = std::fabs(out.left(i) - want[i]);
          worst = i;
        }
      }
      // The fraction is kept to 14 bits in the product: a few units on a 16-bit scale.
      EXPECT_LE(err, 4.0) << "mode " << mode << " rate " << rate << " at frame " << worst;
    }
  }
}

TEST_F(Mixer, VoiceLifecycleMatchesAllegros) {
  Sample16 s(ramp(10), 2, 8, 22050);
  const int v = ops().allocate_voice(&s.spl);
  ASSERT_GE(v, 0);
  EXPECT_EQ(ops().voice_get_position(v), 0);
  // Defaults: the sample's own frequency (half speed here), volume 255, centre pan, no loop.
  ops().voice_start(v);
  Stereo out = render(4);
  EXPECT_NEAR(out.left(2), (200 * 127) / 255, 1);  // frame 1 at pan 128
  EXPECT_EQ(ops().voice_get_position(v), 2);
  // Stopped, it holds its place and is silent; started again, it goes on from there.
  ops().voice_stop(v);
  EXPECT_EQ(render(5).left(4), 0);
  EXPECT_EQ(ops().voice_get_position(v), 2);
  ops().voice_set_position(v, 9);
  ops().voice_start(v);
  render(6);
  EXPECT_EQ(ops().voice_get_position(v), -1);  // ran off its end: finished
  // reallocate is a fresh allocate: position 0, stopped, defaults again.
  ops().voice_set_volume(v, 10);
  ops().reallocate_voice(v, &s.spl);
  EXPECT_EQ(ops().voice_get_position(v), 0);
  EXPECT_EQ(render(2).left(1), 0);
  ops().voice_start(v);
  EXPECT_NEAR(render(1).left(0), (100 * 127) / 255, 1);
  // A ping-pong position reads as the frame being played on the way back.
  ops().voice_set_playmode(v, PLAYMODE_LOOP | PLAYMODE_BIDIR);
  ops().voice_set_frequency(v, 44100);
  ops().voice_set_position(v, 7);
  render(3);  // 7, 7, 6
  EXPECT_EQ(ops().voice_get_position(v), 5);
  // Numbers that name no voice are ignored.
  for (int bad : {-1, MUSIC_MIXER_VOICES, v + 1}) {
    ops().voice_start(bad);
    ops().voice_set_volume(bad, 3);
    ops().deallocate_voice(bad);
    EXPECT_EQ(ops().voice_get_position(bad), -1);
  }
  ops().deallocate_voice(v);
  EXPECT_EQ(music_mixer_voices_in_use(), 0);
  EXPECT_EQ(ops().allocate_voice(nullptr), -1);
}

TEST_F(Mixer, HandsOutEveryVoiceOnceThenRefuses) {
  Sample16 s(ramp(4));
  std::vector<int> got;
  for (int i = 0; i < MUSIC_MIXER_VOICES; i++) got.push_back(ops().allocate_voice(&s.spl));
  EXPECT_EQ(ops().allocate_voice(&s.spl), -1);
  for (int i = 0; i < MUSIC_MIXER_VOICES; i++) EXPECT_EQ(got[i], i);
  ops().deallocate_voice(17);
  EXPECT_EQ(ops().allocate_voice(&s.spl), 17);
}

// The timer procedure of the clock test: flips a voice between silence and full volume, so the
// output shows the frame at which each call happened.
int flip_voice = -1, flip_calls = 0;
void flip(void) { ops().voice_set_volume(flip_voice, (flip_calls++ % 2) ? 0 : 255); }

TEST_F(Mixer, ClockCallsTheTimerWheneverItsIntervalHasPassed) {
  Sample16 s(std::vector<int>(4, 1000));
  flip_voice = play(&s.spl, 44100, PLAYMODE_LOOP, 0, 0);
  flip_calls = 0;
  EXPECT_EQ(music_mixer_frames_until_timer(), -1);
  const long interval = MUSIC_TIMER_UNITS_PER_MINUTE / 3000;  // 125 beats per minute
  ops().install_int_ex(flip, interval);
  EXPECT_EQ(music_mixer_frames_until_timer(), 0);  // a new timer is due at once
  const Stereo out = render(44100);
  std::vector<int> edges;  // frames where the level changes
  for (int i = 0; i < out.frames(); i++)
    if (out.left(i) != (i ? out.left(i - 1) : 0)) edges.push_back(i);
  // Call k at the first frame at or after k intervals (TIMERS_PER_SECOND units a second): exact, with no
  // drift over the second (51 calls, as 50.001 ticks a second and one at frame 0).
  std::vector<int> expected;
  for (long k = 0;; k++) {
    const long frame = (k * interval * 44100 + TIMERS_PER_SECOND - 1) / TIMERS_PER_SECOND;
    if (frame >= 44100) break;
    expected.push_back(static_cast<int>(frame));
  }
  EXPECT_EQ(expected.size(), 51u);
  EXPECT_EQ(edges, expected);
  // A new speed for the installed procedure keeps its phase; removing it stops the calls.
  ops().install_int_ex(flip, 2 * interval);
  EXPECT_GT(music_mixer_frames_until_timer(), 0);
  const int before = flip_calls;
  render(44100);
  EXPECT_EQ(flip_calls - before, 25);
  ops().remove_int(flip);
  render(44100);
  EXPECT_EQ(flip_calls - before, 25);
  EXPECT_EQ(music_mixer_frames_until_timer(), -1);
}

// ---- the real player through the mixer ----

class MixerPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    music_mixer_reset();
    music_set_voice_ops(music_mixer_voice_ops());
    ASSERT_EQ(music_install(8), 1);
  }
  void TearDown() override {
    music_stop();
    music_remove();
    for (ZODED *m : modules_) music_destroy(m);
    music_set_voice_ops(nullptr);
    EXPECT_EQ(music_mixer_voices_in_use(), 0);
    music_mixer_reset();
  }
  ZODED *keep(ZODED *m) {
    modules_.push_back(m);
    return m;
  }
  std::vector<ZODED *> modules_;
};

// A looping 8-bit sine of the given period in frames and amplitude (in 8-bit steps).
void fill_sine(ZODED *m, int sample, int period, int amplitude) {
  SAMPLE &s = m->samples[sample];
  auto *d = static_cast<unsigned char *>(s.data);
  for (unsigned long i = 0; i < s.len; i++)
    d[i] = static_cast<unsigned char>(128 + std::lround(amplitude * std::sin(2 * M_PI * i / period)));
  s.loop_start = 0;
  s.loop_end = s.len;
}

// Frequency of the left channel from its rising zero crossings (interpolated), and its peak.
void measure(const Stereo &out, int from, double *hz, int *peak_left, int *peak_right) {
  double first = -1, last = -1;
  int crossings = 0;
  *peak_left = *peak_right = 0;
  for (int i = from + 1; i < out.frames(); i++) {
    const int a = out.left(i - 1), b = out.left(i);
    if (a < 0 && b >= 0) {
      const double t = i - 1 + static_cast<double>(-a) / (b - a);
      if (first < 0) first = t;
      last = t;
      crossings++;
    }
    *peak_left = std::max(*peak_left, std::abs(out.left(i)));
    *peak_right = std::max(*peak_right, std::abs(out.right(i)));
  }
  *hz = crossings > 1 ? (crossings - 1) * 44100.0 / (last - first) : 0;
}

TEST_F(MixerPlayer, NotesSoundAtTheirPitchAndLevel) {
  constexpr int kPeriod = 20, kAmplitude = 100;  // the sample: 20 frames per cycle
  struct Case {
    const char *name;
    int flags, note, tuning, volume;
    double rate;   // the playback rate the note asks for, in Hz
    double level;  // the mixed volume / 255 (64 is full)
  } cases[] = {
      {"frequency note at middle C", 0, 8363, 8363, 64, 8363, 1.0},
      {"frequency note an octave up, half volume", 0, 16726, 8363, 32, 16726, 127.0 / 255},
      {"linear C-4 in tune", FLAG_XM | FLAG_LINEAR, 49, 128, 64, 8363, 1.0},
      {"linear C-5", FLAG_XM | FLAG_LINEAR, 61, 128, 64, 16726, 1.0},
      {"Amiga C-4 in tune", FLAG_XM | FLAG_AMIGA, 49, 128, 64, 14317456 / 1712, 1.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ModuleBuilder b(1, c.flags);
    b.channel_pan(0, 0);
    const int s = b.sample({4000, c.volume, c.tuning, LOOP_ON, 0, 0});
    if (c.flags & FLAG_XM) b.instrument(plain_instrument(0));
    const int p = b.pattern(64);
    b.cell(p, 0, 0, note(c.note, s));
    ZODED *m = keep(b.build());
    fill_sine(m, 0, kPeriod, kAmplitude);
    music_play(m, 1);
    const Stereo out = render(44100);
    music_stop();
    double hz;
    int peak_left, peak_right;
    measure(out, 2000, &hz, &peak_left, &peak_right);
    EXPECT_NEAR(hz, c.rate / kPeriod, c.rate / kPeriod * 0.002);
    EXPECT_NEAR(peak_left, kAmplitude * 256 * c.level, kAmplitude * 256 * 0.01);
    EXPECT_EQ(peak_right, 0);  // channel pan 0: nothing on the right
  }
}

TEST_F(MixerPlayer, SongPlayedOnceFallsSilentAtTheTickThatEndsIt) {
  // 4 rows at speed 6: the 25th tick ends the song; every tick lasts 23863 timer units.
  ModuleBuilder b(1);
  b.speed(6).tempo(125).channel_pan(0, 255);
  const int s = b.sample({64, 64, 8363, LOOP_ON});
  const int p = b.pattern(4);
  b.cell(p, 0, 0, note(8363, s));
  ZODED *m = keep(b.build());
  std::memset(m->samples[0].data, 200, 64);  // a constant, so every frame of the note is loud
  music_play(m, 0);
  const Stereo out = render(44100);
  int last_loud = -1;
  for (int i = 0; i < out.frames(); i++)
    if (out.right(i) != 0) last_loud = i;
  const long end_frame = static_cast<long>(std::ceil(24 * (MUSIC_TIMER_UNITS_PER_MINUTE / 3000) * 44100.0 / TIMERS_PER_SECOND));
  EXPECT_EQ(out.right(0), (200 - 128) * 256);  // the first tick runs before the first frame
  EXPECT_EQ(last_loud + 1, end_frame);
  EXPECT_EQ(music_song_ended(), -1);
}

}  // namespace
