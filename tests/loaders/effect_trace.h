// Effect tables through real file bytes: each case is a few cells of one channel, written into a
// small module file of its format, loaded with load_module and played tick by tick through the
// recording voice table. The expected trace is what the voice of channel 0 must receive on every
// tick, written in the player's own quantities (period, channel volume, pan, global volume,
// envelope, fade) and turned into voice values with the documented conversions.
#ifndef ZIB_TESTS_LOADERS_EFFECT_TRACE_H
#define ZIB_TESTS_LOADERS_EFFECT_TRACE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "music/inspect.h"
#include "music/music.h"
#include "music/voice.h"
#include "tests/loaders/builders.h"
#include "tests/music/voice_recorder.h"

// Per-tick expectations. A vector of one entry holds on every tick; an empty `starts` means one
// voice start on tick 0 and none after; an empty `position` means no voice_set_position at all;
// an empty `where` means row t / 6 of position 0 (speed 6).
struct Trace {
  int ticks = 6;
  std::vector<int> period, volume, pan;
  std::vector<int> global{64}, env{64}, fade{32768};
  std::vector<int> starts, position, where;
  int tempo = 125;  // the tempo the timer runs at after the last tick
};

struct EffectCase {
  const char *name;
  Bytes file;
  Trace expect;
};

// The n copies of v.
inline std::vector<int> rep(int v, int n) { return std::vector<int>(static_cast<size_t>(n), v); }

// Concatenation of runs.
inline std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One voice start on each listed tick of `ticks`.
inline std::vector<int> starts_at(int ticks, std::initializer_list<int> at) {
  std::vector<int> out = rep(0, ticks);
  for (int t : at) out[static_cast<size_t>(t)] = 1;
  return out;
}

// Song place (position * 100 + row) for a list of rows read, each held for `speed` ticks.
inline std::vector<int> rows_read(std::initializer_list<int> places, int speed = 6) {
  std::vector<int> out;
  for (int p : places) out.insert(out.end(), static_cast<size_t>(speed), p);
  return out;
}

// The mixed voice volume: (volume x global x fade) >> 19, then x music volume (255) x envelope >> 14.
inline int mixed_volume_of(int volume, int global, int fade, int env) {
  const int64_t t = (static_cast<int64_t>(volume) * global * fade) >> 19;
  return static_cast<int>((t * 255 * env) >> 14);
}

// Allegro timer units per tick for a tempo at 100 % speed.
inline long interval_of(int tempo) { return MUSIC_TIMER_UNITS_PER_MINUTE / (tempo * 24); }

class EffectTableTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    recorder::reset();
    music_set_voice_ops(&recorder::ops);
    ASSERT_EQ(music_install(8), 1);
  }
  void TearDown() override {
    music_stop();
    music_remove();
    music_set_voice_ops(nullptr);
  }

  // Loads the case's bytes from a file and compares the traces; hz turns a period into the rate
  // the voice must get.
  void run(const EffectCase &c, const char *file_name, int (*hz)(int)) {
    SCOPED_TRACE(c.name);
    write_file(file_name, c.file.b);
    ZODED *m = load_module(file_name);
    ASSERT_NE(m, nullptr) << error_text;
    const Trace &e = c.expect;
    const std::vector<const std::vector<int> *> series = {&e.period, &e.volume, &e.pan,    &e.global,
                                                         &e.env,    &e.fade,   &e.starts, &e.position,
                                                         &e.where};
    for (const auto *s : series)
      ASSERT_TRUE(s->empty() || s->size() == 1 || s->size() == static_cast<size_t>(e.ticks))
          << "a series of " << s->size() << " entries for " << e.ticks << " ticks";
    auto at = [](const std::vector<int> &v, int t, int dflt) {
      if (v.empty()) return dflt;
      return v.size() == 1 ? v[0] : v[static_cast<size_t>(t)];
    };

    std::vector<std::string> want, got;
    music_play(m, 0);
    for (int t = 0; t < e.ticks; t++) {
      want.push_back(line(t, hz(at(e.period, t, 0)),
                          mixed_volume_of(at(e.volume, t, 0), at(e.global, t, 64), at(e.fade, t, 32768),
                                          at(e.env, t, 64)),
                          at(e.pan, t, 0), at(e.starts, t, t == 0 ? 1 : 0), at(e.position, t, -1),
                          at(e.where, t, t / 6)));
      recorder::clear_log();
      music_tick();
      int position = -1;
      for (const VoiceCall &call : recorder::calls)
        if (call.op == "position" && call.voice == 0) position = call.value;
      const RecordedVoice &v = recorder::voices[0];
      got.push_back(line(t, v.frequency, v.volume, v.pan, v.starts, position,
                         music_current_position() * 100 + music_current_row()));
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(music_timer_interval(), interval_of(e.tempo)) << "tempo " << e.tempo;
    music_stop();
    music_destroy(m);
  }

 private:
  static std::string line(int t, int hz, int volume, int pan, int starts, int position, int where) {
    return "t" + std::to_string(t) + " hz " + std::to_string(hz) + " vol " + std::to_string(volume) +
           " pan " + std::to_string(pan) + " starts " + std::to_string(starts) + " pos " +
           std::to_string(position) + " at " + std::to_string(where);
  }
};

#endif
