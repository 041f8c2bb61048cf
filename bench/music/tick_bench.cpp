// One music_tick on a busy module: every channel plays a note each row and runs vibrato, volume
// slides and arpeggio, through the silent voice layer. Goal: well under 10 microseconds a tick.
#include <benchmark/benchmark.h>

#include "music/music.h"
#include "music/voice.h"
#include "tests/support/module_builder.h"

namespace {

ZODED *busy_module(int channels, int flags) {
  ModuleBuilder b(channels, flags);
  b.speed(6).tempo(125);
  const bool xm = flags & FLAG_XM;
  b.sample({20000, 50, xm ? 128 : 8363, LOOP_ON});
  if (xm) {
    // Both envelopes on, with a sustain loop, so their steps are part of the cost.
    INSTRUMENT_INFO in = plain_instrument(0);
    const int pos[4] = {0, 8, 16, 40}, value[4] = {64, 40, 52, 0};
    for (int i = 0; i < 4; i++) {
      in.vol_env_pos[i] = in.pan_env_pos[i] = pos[i];
      in.vol_env_value[i] = value[i];
      in.pan_env_value[i] = 64 - value[i];
    }
    in.vol_env_points = in.pan_env_points = 4;
    in.vol_env_type = in.pan_env_type = ENV_ON | ENV_LOOP;
    in.vol_loop_start = in.pan_loop_start = 1;
    in.vol_loop_end = in.pan_loop_end = 2;
    b.instrument(in);
  }
  const int p = b.pattern(64);
  const int effects[][2] = {
      {FX_VIBRATO, 0x46}, {FX_VOLSLIDE, 0x02}, {FX_ARPEGGIO, 0x37}, {FX_VIBRATO_VOLSLIDE, 0x10}};
  for (int r = 0; r < 64; r++) {
    for (int c = 0; c < channels; c++) {
      const int *e = effects[(r + c) % 4];
      const int n = xm ? 37 + (r + c) % 24 : 4000 + 150 * ((r + c) % 24);
      // A new note every fourth row; the rows between keep the effects running.
      b.cell(p, r, c, Cell{r % 4 == 0 ? n : 0, r % 4 == 0 ? 1 : 0, 0, e[0], e[1]});
    }
  }
  return b.build();
}

void run(benchmark::State &state, int channels, int flags) {
  music_set_voice_ops(music_silent_voice_ops());
  music_install(channels);
  ZODED *m = busy_module(channels, flags);
  music_play(m, -1);
  for (auto _ : state) music_tick();
  state.counters["channels"] = channels;
  music_destroy(m);
  music_remove();
  music_set_voice_ops(nullptr);
}

void BM_Tick32ChannelsMod(benchmark::State &state) { run(state, 32, 0); }
void BM_Tick32ChannelsXmLinear(benchmark::State &state) { run(state, 32, FLAG_XM | FLAG_LINEAR); }
void BM_Tick4ChannelsMod(benchmark::State &state) { run(state, 4, 0); }

}  // namespace

BENCHMARK(BM_Tick32ChannelsMod);
BENCHMARK(BM_Tick32ChannelsXmLinear);
BENCHMARK(BM_Tick4ChannelsMod);
BENCHMARK_MAIN();
