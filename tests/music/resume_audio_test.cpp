// Pause and resume through Allegro's real mixer, heard in the sound it writes. ALSA is pointed at
// a raw file (44100 Hz, 16-bit signed stereo); the mixer fills it faster than real time, so every
// window below is placed by the file's length at the moment of the call, not by the clock. What
// the mixer makes reaches the file a fixed ALSA buffer later (about 6000 frames here), so each
// window keeps a quarter of a second clear of the call before it.
//
// Channel 0 (panned left) holds a looping note, channel 1 (panned right) a long one-shot note.
// Pause must silence both; resume must bring both back, the one-shot one from where it stood, and
// a second pause and resume after the one-shot note has played out must leave it silent. Last,
// destroying the module must leave no voice naming its samples.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "music/music.h"
#include "music/player.h"
#include "tests/support/module_builder.h"
#include "tests/support/real_sound.h"

namespace {

constexpr int kRate = 44100;           // capture frames per second
constexpr int kLoopPeriod = 32;        // frames per cycle of the looping sine
constexpr int kShotPeriod = 16;        // frames per cycle of the one-shot sine
constexpr int kShotLength = 8363 * 2;  // two seconds at the note's rate

struct Capture {
  std::string dir, file;
  long frames() const {  // frames written so far
    struct stat st{};
    return stat(file.c_str(), &st) == 0 ? static_cast<long>(st.st_size / 4) : 0;
  }
};

// A window of the capture, in frames, on one channel (0 left, 1 right).
struct Window {
  long from, to;
};

class Audio {
 public:
  explicit Audio(std::vector<short> pcm) : pcm_(std::move(pcm)) {}
  long frames() const { return static_cast<long>(pcm_.size() / 2); }
  short at(long f, int ch) const { return pcm_[static_cast<size_t>(f) * 2 + ch]; }

  double rms(Window w, int ch) const {
    double sum = 0;
    long n = 0;
    for (long f = std::max(0L, w.from); f < std::min(w.to, frames()); f++, n++)
      sum += double(at(f, ch)) * at(f, ch);
    return n ? std::sqrt(sum / n) : 0;
  }
  // Tone in Hz from the rate of upward zero crossings.
  double pitch(Window w, int ch) const {
    int ups = 0;
    long first = -1, last = -1;
    for (long f = std::max(1L, w.from); f < std::min(w.to, frames()); f++)
      if (at(f - 1, ch) < 0 && at(f, ch) >= 0) {
        if (first < 0) first = f;
        last = f;
        ups++;
      }
    return ups > 1 ? double(ups - 1) * kRate / double(last - first) : 0;
  }
  // First and last frame at or after `from` (before `to`) of 10 ms blocks louder than `level`.
  std::pair<long, long> sounding(Window w, int ch, double level) const {
    long first = -1, last = -1;
    for (long f = w.from; f + 441 <= std::min(w.to, frames()); f += 441)
      if (rms({f, f + 441}, ch) > level) {
        if (first < 0) first = f;
        last = f + 441;
      }
    return {first, last};
  }

 private:
  std::vector<short> pcm_;
};

void fill_sine(SAMPLE *spl, int period) {
  auto *data = static_cast<unsigned char *>(spl->data);
  for (unsigned long i = 0; i < spl->len; i++)
    data[i] = static_cast<unsigned char>(
        128 + std::lround(100 * std::sin(2 * M_PI * double(i % period) / period)));
}

bool wait_for(const std::function<bool()> &done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    rest(2);
  }
  return true;
}

// Waits until the mixer has written `frames` more frames to the capture.
void let_mix(const Capture &cap, long frames) {
  const long until = cap.frames() + frames;
  ASSERT_TRUE(wait_for([&] { return cap.frames() >= until; }, 20)) << "the capture stopped growing";
}

TEST(ResumeAudio, ResumeBringsBackHeldAndOneShotNotesWherePauseStoppedThem) {
  char dir_template[] = "/tmp/zib-resume.XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  Capture cap{dir_template, std::string(dir_template) + "/out.raw"};
  ASSERT_EQ(std::system(("mkdir -p " + cap.dir + "/alsa").c_str()), 0);
  {
    std::ofstream rc(cap.dir + "/alsa/asoundrc");
    rc << "pcm.!default { type plug; slave { pcm \"zibcap\"; format S16_LE; rate " << kRate
       << "; channels 2 } }\n"
       << "pcm.zibcap { type file; slave.pcm \"null\"; file \"" << cap.file
       << "\"; format \"raw\" }\n";
  }
  setenv("XDG_CONFIG_HOME", cap.dir.c_str(), 1);  // read when the sound driver opens ALSA

  ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0) << "needs an X display";
  ASSERT_EQ(install_timer(), 0);
  if (InstallRealSound(8) != 0) {
    allegro_exit();
    GTEST_SKIP() << "no digital sound driver: " << allegro_error;
  }
  ASSERT_EQ(music_install(2), 1);

  ModuleBuilder b(2);
  b.speed(31).tempo(32);  // a row lasts over two seconds: nothing else happens meanwhile
  const int held = b.sample({kLoopPeriod * 64, 64, 8363, LOOP_ON});
  const int shot = b.sample({kShotLength, 64, 8363, 0});
  const int p = b.pattern(64);
  b.cell(p, 0, 0, note(8363, held)).cell(p, 0, 1, note(8363, shot));
  ZODED *m = b.build();
  fill_sine(&m->samples[0], kLoopPeriod);
  fill_sine(&m->samples[1], kShotPeriod);
  const int right = player.voice_table[1];  // channel 1's voice

  music_play(m, 1);
  // Let a third of the one-shot note play, then pause.
  ASSERT_TRUE(wait_for([&] { return voice_get_position(right) >= kShotLength / 3; }, 20));
  const long before_pause = cap.frames();
  const int shot_at_pause = voice_get_position(right);
  const int shot_rate = voice_get_frequency(right);
  music_pause();
  const long paused = cap.frames();
  let_mix(cap, kRate);  // a second of silence
  const long before_resume = cap.frames();
  music_resume();
  const long resumed = cap.frames();
  ASSERT_TRUE(wait_for([&] { return voice_get_position(right) < 0; }, 20))
      << "the one-shot note never ended";
  let_mix(cap, kRate / 2);
  music_pause();
  const long paused_again = cap.frames();
  let_mix(cap, kRate);
  music_resume();
  const long resumed_again = cap.frames();
  let_mix(cap, kRate);
  const long end = cap.frames();
  music_stop();
  // The stopped voices still name m's samples until destroy hands them the silent one, through
  // a call the mixer cannot overlap.
  EXPECT_EQ(voice_check(right), &m->samples[1]);
  music_destroy(m);
  EXPECT_EQ(voice_check(player.voice_table[0]), player.init_sample);
  EXPECT_EQ(voice_check(right), player.init_sample);

  {
    DriverAllocations quiet;
    remove_sound();  // closes the capture file
  }
  allegro_exit();

  std::vector<short> pcm;
  {
    std::ifstream in(cap.file, std::ios::binary);
    in.seekg(0, std::ios::end);
    pcm.resize(static_cast<size_t>(in.tellg()) / 2);
    in.seekg(0);
    in.read(reinterpret_cast<char *>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
  }
  std::remove(cap.file.c_str());
  std::remove((cap.dir + "/alsa/asoundrc").c_str());
  rmdir((cap.dir + "/alsa").c_str());
  rmdir(cap.dir.c_str());
  const Audio audio(std::move(pcm));
  ASSERT_GE(audio.frames(), end);

  const long margin = kRate / 4;
  const Window playing{before_pause - kRate / 4, before_pause};
  const double level_l = audio.rms(playing, 0), level_r = audio.rms(playing, 1);
  const double pitch_l = audio.pitch(playing, 0);
  ASSERT_GT(level_l, 1000) << "the held note is not heard";
  ASSERT_GT(level_r, 1000) << "the one-shot note is not heard";
  const double expect_l = 8363.0 / kLoopPeriod;
  EXPECT_NEAR(pitch_l, expect_l, expect_l * 0.03);
  const double expect_r = double(shot_rate) / kShotPeriod;
  EXPECT_NEAR(audio.pitch(playing, 1), expect_r, expect_r * 0.03);

  // Paused: silence on both sides.
  const Window silent{paused + margin, before_resume};
  EXPECT_LT(audio.rms(silent, 0), 1.0);
  EXPECT_LT(audio.rms(silent, 1), 1.0);

  // Resumed: the held note at its level and pitch.
  const Window back{resumed + margin, resumed + kRate / 2};
  EXPECT_NEAR(audio.rms(back, 0), level_l, level_l * 0.2);
  EXPECT_NEAR(audio.pitch(back, 0), pitch_l, pitch_l * 0.02);

  // The one-shot note plays out only what was left of it after the pause.
  const auto [on, off] = audio.sounding({before_resume, paused_again}, 1, level_r / 4);
  ASSERT_GE(on, 0) << "the one-shot note did not come back";
  const double heard = double(off - on) / kRate;
  const double left_of_it = double(kShotLength - shot_at_pause) / shot_rate;
  EXPECT_NEAR(heard, left_of_it, 0.1)
      << "a restart from the top would last " << double(kShotLength) / shot_rate;

  // After it played out, another pause and resume bring back the held note alone.
  EXPECT_LT(audio.rms({paused_again + margin, resumed_again}, 0), 1.0);
  EXPECT_NEAR(audio.rms({resumed_again + margin, end}, 0), level_l, level_l * 0.2);
  EXPECT_LT(audio.rms({paused_again + margin, end}, 1), 1.0);
}

}  // namespace
