// Software voices and a frame clock behind the voice table; the laws are in mixer.h.
//
// A voice's position is a 32.32 fixed-point index into its playing order (mixer.h), not into the
// sample: with a loop, indices past loop_end keep counting (a ping-pong loop's way back is the
// index range le .. le + L - 1, L = le - ls) and are folded back by whole periods. So the inner
// loops only ever step forwards, and each runs over a stretch whose frame and next frame are
// plain neighbours in the data; the few frames at a loop's seam go through the general path.
#include "music/mixer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kUnitsPerSecond = TIMERS_PER_SECOND;  // Allegro's timer units
constexpr int kChunk = 1024;  // frames mixed into the 32-bit accumulator at a time

enum LoopKind { kNoLoop, kForward, kPingPong };

struct Voice {
  const SAMPLE *spl;
  bool allocated, playing;
  uint64_t pos, step;
  int volume, pan, mode;
  int64_t gain_l, gain_r;  // 16.16
};

// The playing order of a voice, from its sample and play mode.
struct Order {
  uint64_t len, ls, le;  // frames; loop points clamped into the sample
  LoopKind kind;
  uint64_t period() const { return kind == kPingPong ? 2 * (le - ls) : le - ls; }
  // The end of the index range: positions at or past it are folded (loops) or finished.
  uint64_t end() const { return kind == kNoLoop ? len : ls + period(); }
  // Index at or past end() back into range; kNoLoop has no range past the end.
  uint64_t fold(uint64_t pos) const {
    if (kind == kNoLoop || (pos >> 32) < end()) return pos;
    const uint64_t base = ls << 32;
    return base + (pos - base) % (period() << 32);
  }
  // The sample frame at index k (k below end()).
  uint64_t frame(uint64_t k) const { return kind == kPingPong && k >= le ? 2 * le - 1 - k : k; }
  // The frame after index k in playing order; at the end of an unlooped sample, k's own frame.
  uint64_t next_frame(uint64_t k) const {
    if (k + 1 < end()) return frame(k + 1);
    return kind == kNoLoop ? frame(k) : frame(ls);
  }
};

Voice voices[MUSIC_MIXER_VOICES];
void (*timer_proc)(void) = nullptr;
int64_t timer_interval = 0;  // timer units
int64_t clock_time = 0;      // since the timer last ran, in timer units x MUSIC_MIXER_RATE

Order order_of(const Voice &v) {
  Order o;
  o.len = std::min<uint64_t>(v.spl->len, 0x7FFFFFFF);
  o.kind = kNoLoop;
  o.ls = o.le = 0;
  if (v.mode & PLAYMODE_LOOP) {
    o.le = std::min<uint64_t>(v.spl->loop_end, o.len);
    o.ls = std::min<uint64_t>(v.spl->loop_start, o.le);
    if (o.le > o.ls) o.kind = (v.mode & PLAYMODE_BIDIR) ? kPingPong : kForward;
  }
  return o;
}

Voice *voice_at(int voice) {
  if (voice < 0 || voice >= MUSIC_MIXER_VOICES || !voices[voice].allocated) return nullptr;
  return &voices[voice];
}

void update_gains(Voice *v) {
  v->gain_l = int64_t{v->volume} * (255 - v->pan) * 65536 / (255 * 255);
  v->gain_r = int64_t{v->volume} * v->pan * 65536 / (255 * 255);
}

void set_up(Voice *v, const SAMPLE *spl) {
  *v = Voice{};
  v->spl = spl;
  v->allocated = true;
  v->volume = 255;
  v->pan = 128;
  v->step = (uint64_t(std::max(spl->freq, 0)) << 32) / MUSIC_MIXER_RATE;
  update_gains(v);
}

template <typename T, int Stride>
inline int point(const T *data, uint64_t frame) {
  if constexpr (sizeof(T) == 1)
    return (static_cast<int>(data[frame * Stride]) - 128) * 256;
  else
    return static_cast<int>(data[frame * Stride]) - 32768;
}

inline void add(int32_t *acc, int a, int b, uint64_t pos, int64_t gl, int64_t gr) {
  const int s = a + (((b - a) * static_cast<int>((pos >> 18) & 0x3FFF)) >> 14);
  acc[0] += static_cast<int32_t>((s * gl) >> 16);
  acc[1] += static_cast<int32_t>((s * gr) >> 16);
}

// Mixes n frames of voice v into acc (interleaved stereo). A voice that runs off the end of an
// unlooped sample stops there, finished.
template <typename T, int Stride>
void mix_voice(Voice *v, int32_t *acc, int n) {
  const Order o = order_of(*v);
  const T *data = static_cast<const T *>(v->spl->data);
  const int64_t gl = v->gain_l, gr = v->gain_r;
  const bool silent = gl == 0 && gr == 0;
  const uint64_t step = v->step;
  uint64_t pos = o.fold(v->pos);
  while (n > 0) {
    const uint64_t k = pos >> 32;
    if (k >= o.end()) {  // only unlooped samples get here: the sound is over
      v->playing = false;
      break;
    }
    // The stretch of indices over which frame and next frame are plain data neighbours.
    const uint64_t direct_end = o.kind == kNoLoop ? o.len : o.le;
    uint64_t stretch_end;
    int dir = 0;  // +1 forward neighbours, -1 the way back of a ping-pong loop, 0 a seam
    if (k + 1 < direct_end) {
      stretch_end = direct_end - 1;
      dir = 1;
    } else if (o.kind == kPingPong && k >= o.le && k + 1 < o.end()) {
      stretch_end = o.end() - 1;
      dir = -1;
    } else {
      stretch_end = k + 1;
    }
    const uint64_t room = (stretch_end << 32) - pos;
    int count = n;
    if (step > 0) count = static_cast<int>(std::min<uint64_t>(n, (room + step - 1) / step));
    if (silent) {
      pos += step * static_cast<uint64_t>(count);
    } else if (dir > 0) {
      for (int i = 0; i < count; i++, acc += 2, pos += step) {
        const uint64_t f = pos >> 32;
        add(acc, point<T, Stride>(data, f), point<T, Stride>(data, f + 1), pos, gl, gr);
      }
    } else if (dir < 0) {
      const uint64_t mirror = 2 * o.le - 1;
      for (int i = 0; i < count; i++, acc += 2, pos += step) {
        const uint64_t f = mirror - (pos >> 32);
        add(acc, point<T, Stride>(data, f), point<T, Stride>(data, f - 1), pos, gl, gr);
      }
    } else {
      const int a = point<T, Stride>(data, o.frame(k)), b = point<T, Stride>(data, o.next_frame(k));
      for (int i = 0; i < count; i++, acc += 2, pos += step) add(acc, a, b, pos, gl, gr);
    }
    if (silent) acc += 2 * count;
    n -= count;
    pos = o.fold(pos);
  }
  v->pos = pos;
}

void mix_voice_any(Voice *v, int32_t *acc, int n) {
  const bool wide = v->spl->bits == 16;
  if (v->spl->stereo)  // loaders never make these; play their left channel
    wide ? mix_voice<uint16_t, 2>(v, acc, n) : mix_voice<uint8_t, 2>(v, acc, n);
  else
    wide ? mix_voice<uint16_t, 1>(v, acc, n) : mix_voice<uint8_t, 1>(v, acc, n);
}

// ---- the voice table ----

int mixer_allocate(const SAMPLE *spl) {
  if (!spl) return -1;
  for (int i = 0; i < MUSIC_MIXER_VOICES; i++) {
    if (!voices[i].allocated) {
      set_up(&voices[i], spl);
      return i;
    }
  }
  return -1;
}

void mixer_deallocate(int voice) {
  if (Voice *v = voice_at(voice)) *v = Voice{};
}

void mixer_reallocate(int voice, const SAMPLE *spl) {
  if (Voice *v = voice_at(voice); v && spl) set_up(v, spl);
}

void mixer_start(int voice) {
  if (Voice *v = voice_at(voice)) v->playing = true;
}

void mixer_stop(int voice) {
  if (Voice *v = voice_at(voice)) v->playing = false;
}

void mixer_set_frequency(int voice, int frequency) {
  if (Voice *v = voice_at(voice)) v->step = (uint64_t(std::max(frequency, 0)) << 32) / MUSIC_MIXER_RATE;
}

void mixer_set_volume(int voice, int volume) {
  if (Voice *v = voice_at(voice)) {
    v->volume = std::clamp(volume, 0, 255);
    update_gains(v);
  }
}

void mixer_set_pan(int voice, int pan) {
  if (Voice *v = voice_at(voice)) {
    v->pan = std::clamp(pan, 0, 255);
    update_gains(v);
  }
}

void mixer_set_playmode(int voice, int playmode) {
  Voice *v = voice_at(voice);
  if (!v) return;
  // The index means something else under another order: carry the frame over, moving forwards.
  const Order before = order_of(*v);
  const uint64_t pos = before.fold(v->pos), k = pos >> 32;
  if (k < before.end() && before.frame(k) != k) v->pos = before.frame(k) << 32;
  else v->pos = pos;
  v->mode = playmode;
}

void mixer_set_position(int voice, int position) {
  if (Voice *v = voice_at(voice)) v->pos = uint64_t(std::max(position, 0)) << 32;
}

int mixer_get_position(int voice) {
  const Voice *v = voice_at(voice);
  if (!v) return -1;
  const Order o = order_of(*v);
  const uint64_t k = o.fold(v->pos) >> 32;
  if (k >= o.end()) return -1;
  return static_cast<int>(o.frame(k));
}

int mixer_install_int_ex(void (*proc)(void), long speed) {
  if (!proc) return -1;
  const int64_t interval = std::max<long>(speed, 1);
  if (proc != timer_proc) clock_time = interval * MUSIC_MIXER_RATE;  // due at once
  timer_proc = proc;
  timer_interval = interval;
  return 0;
}

void mixer_remove_int(void (*proc)(void)) {
  if (proc == timer_proc) timer_proc = nullptr;
}

const music_voice_ops mixer_ops = {
    mixer_allocate,      mixer_deallocate,   mixer_reallocate,     mixer_start,
    mixer_stop,          mixer_set_frequency, mixer_set_volume,    mixer_set_pan,
    mixer_set_playmode,  mixer_set_position, mixer_get_position,   mixer_install_int_ex,
    mixer_remove_int,
};

}  // namespace

const music_voice_ops *music_mixer_voice_ops(void) { return &mixer_ops; }

void music_mixer_reset(void) {
  for (Voice &v : voices) v = Voice{};
  timer_proc = nullptr;
  timer_interval = 0;
  clock_time = 0;
}

long music_mixer_frames_until_timer(void) {
  if (!timer_proc) return -1;
  const int64_t due = timer_interval * MUSIC_MIXER_RATE;
  if (clock_time >= due) return 0;
  return static_cast<long>((due - clock_time + kUnitsPerSecond - 1) / kUnitsPerSecond);
}

void music_mixer_run_timer(void) {
  if (!timer_proc) return;
  const int64_t due = timer_interval * MUSIC_MIXER_RATE;
  clock_time = clock_time > due ? clock_time - due : 0;
  timer_proc();
}

void music_mixer_mix(int16_t *out, int frames) {
  int32_t acc[2 * kChunk];
  while (frames > 0) {
    const int n = std::min(frames, kChunk);
    std::memset(acc, 0, sizeof(int32_t) * 2 * n);
    for (Voice &v : voices)
      if (v.allocated && v.playing && v.spl->data) mix_voice_any(&v, acc, n);
    for (int i = 0; i < 2 * n; i++) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
    if (timer_proc) clock_time += int64_t{n} * kUnitsPerSecond;
    out += 2 * n;
    frames -= n;
  }
}

void music_mixer_render(int16_t *out, int frames) {
  while (frames > 0) {
    const long due = music_mixer_frames_until_timer();
    if (due == 0) {
      music_mixer_run_timer();
      continue;
    }
    const int n = due < 0 ? frames : static_cast<int>(std::min<long>(due, frames));
    music_mixer_mix(out, n);
    out += 2 * n;
    frames -= n;
  }
}

int music_mixer_voices_in_use(void) {
  int n = 0;
  for (const Voice &v : voices) n += v.allocated;
  return n;
}
