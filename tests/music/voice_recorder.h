// A recording voice layer for the player tests: keeps every voice's latest settings and a log of
// the calls made since the last clear, so a test can look at the player tick by tick. Positions
// behave as Allegro's mixer voices do (voice.h): a stopped voice reports -1 but keeps its cursor,
// a start plays on from it; a test moves the cursor with play() to stand for mixing time.
#ifndef ZIB_TESTS_MUSIC_VOICE_RECORDER_H
#define ZIB_TESTS_MUSIC_VOICE_RECORDER_H

#include <string>
#include <vector>

#include "music/voice.h"

struct RecordedVoice {
  const SAMPLE *sample = nullptr;
  int frequency = 0;
  int volume = -1;
  int pan = -1;
  int playmode = 0;
  int position = -1;  // last voice_set_position, -1 = none
  int cursor = 0;     // play position in frames, kept while stopped
  bool running = false;
  int starts = 0;  // voice_start calls since the last clear
};

struct VoiceCall {
  std::string op;
  int voice;
  int value;
};

namespace recorder {

inline RecordedVoice voices[128];
inline std::vector<VoiceCall> calls;
inline int next_voice = 0;
inline int refuse_after = 1000;  // allocate_voice fails once this many voices are out
inline long last_interval = 0;
inline int timer_installs = 0;

inline void clear_log() {
  calls.clear();
  for (auto &v : voices) v.starts = 0;
}

inline void reset() {
  for (auto &v : voices) v = RecordedVoice{};
  calls.clear();
  next_voice = 0;
  refuse_after = 1000;
  last_interval = 0;
  timer_installs = 0;
}

inline int count(const std::string &op, int voice = -1) {
  int n = 0;
  for (auto &c : calls)
    if (c.op == op && (voice < 0 || c.voice == voice)) n++;
  return n;
}

inline void log(const char *op, int voice, int value) { calls.push_back({op, voice, value}); }

inline int allocate(const SAMPLE *spl) {
  if (next_voice >= refuse_after) return -1;
  const int v = next_voice++;
  voices[v] = RecordedVoice{};
  voices[v].sample = spl;
  log("allocate", v, 0);
  return v;
}
inline void deallocate(int v) { log("deallocate", v, 0); voices[v].running = false; }
inline int length(int v) { return voices[v].sample ? static_cast<int>(voices[v].sample->len) : 0; }
inline void reallocate(int v, const SAMPLE *spl) {
  log("reallocate", v, 0);
  voices[v].sample = spl;
  voices[v].playmode = 0;
  voices[v].position = -1;
  voices[v].cursor = 0;
  voices[v].running = false;
}
inline void start(int v) {
  log("start", v, 0);
  if (voices[v].cursor >= length(v)) voices[v].cursor = 0;
  voices[v].running = true;
  voices[v].starts++;
}
inline void stop(int v) { log("stop", v, 0); voices[v].running = false; }
inline void frequency(int v, int f) { log("frequency", v, f); voices[v].frequency = f; }
inline void volume(int v, int x) { log("volume", v, x); voices[v].volume = x; }
inline void pan(int v, int x) { log("pan", v, x); voices[v].pan = x; }
inline void playmode(int v, int x) { log("playmode", v, x); voices[v].playmode = x; }
inline void position(int v, int x) {
  log("position", v, x);
  voices[v].position = x;
  voices[v].cursor = x < 0 ? 0 : x;
  if (voices[v].cursor >= length(v)) voices[v].running = false;
}
inline int get_position(int v) {
  return voices[v].running && voices[v].cursor < length(v) ? voices[v].cursor : -1;
}
// Stands for mixing time: a sounding voice moves on by n frames; a one-shot one that reaches
// the end of its sample stops, a looping one wraps to its loop start.
inline void play(int v, int n) {
  RecordedVoice &r = voices[v];
  if (!r.running) return;
  r.cursor += n;
  const int len = length(v);
  if (r.cursor < len) return;
  if (r.playmode & PLAYMODE_LOOP) {
    const int start = static_cast<int>(r.sample->loop_start);
    const int end = static_cast<int>(r.sample->loop_end);
    r.cursor = end > start ? start + (r.cursor - start) % (end - start) : 0;
  } else {
    r.running = false;
  }
}
inline int install_int(void (*)(void), long speed) {
  last_interval = speed;
  timer_installs++;
  return 0;
}
inline void remove_timer(void (*)(void)) { log("remove_int", -1, 0); }

inline const music_voice_ops ops = {allocate, deallocate, reallocate, start,        stop,
                                    frequency, volume,    pan,        playmode,     position,
                                    get_position, install_int, remove_timer};

}  // namespace recorder

#endif
