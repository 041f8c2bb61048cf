/* our_ticks.cpp - our loaders and player, ticked by hand through the recording voice layer:
 * per tick and channel, what the player asked of the channel's voice. */
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "music/inspect.h"
#include "music/music.h"
#include "music/player.h"
#include "tests/fidelity/tick_trace.h"
#include "tests/music/voice_recorder.h"

namespace {

// Far beyond the longest corpus song (about 6 minutes at 50 ticks a second); a guard only.
constexpr long kTickCap = 2000000;

bool engine_ready() {
  static int state = 0;  // 0 untried, 1 ready, -1 failed
  if (state == 0) {
    state = -1;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return false;
    recorder::reset();
    music_set_voice_ops(&recorder::ops);
    if (music_install(64) == 1) state = 1;
  }
  return state == 1;
}

// Where a voice's sample stands, followed from the rates the player sets: the recorder knows
// what was asked, not what a mixer would do, so a one-shot sample's end is worked out here.
struct SamplePlay {
  double position = 0;
};

}  // namespace

TickTrace our_tick_trace(const std::string &path, size_t max_rows) {
  TickTrace trace;
  if (!engine_ready()) {
    trace.error = "cannot install the engine with recorded voices";
    return trace;
  }
  ZODED *m = load_module(path.c_str());
  if (!m) {
    trace.error = std::string("load failed: ") + error_text;
    return trace;
  }
  trace.channels = m->channel_count < 64 ? m->channel_count : 64;
  std::vector<SamplePlay> play(trace.channels);
  std::vector<int> started(128), positioned(128);

  music_play(m, 0);
  unsigned seen = music_rows_read();
  int rows = 0, tick_in_row = 0;
  for (long t = 0; t < kTickCap; t++) {
    recorder::clear_log();
    music_tick();
    if (music_song_ended()) break;
    if (music_rows_read() != seen) {
      seen = music_rows_read();
      if (static_cast<size_t>(rows) == max_rows) break;
      rows++;
      tick_in_row = 0;
    } else {
      tick_in_row++;
    }
    trace.steps.push_back({rows - 1, music_current_position(), music_current_row(), tick_in_row});

    // Starts and positions asked for on this tick, per voice (-1: none).
    std::fill(started.begin(), started.end(), 0);
    std::fill(positioned.begin(), positioned.end(), -1);
    for (const VoiceCall &call : recorder::calls) {
      if (call.voice < 0 || call.voice >= 128) continue;
      if (call.op == "start") started[call.voice] = 1;
      if (call.op == "reallocate") positioned[call.voice] = 0;
      if (call.op == "position") positioned[call.voice] = call.value;
    }
    const double seconds = music_timer_interval() / static_cast<double>(TIMERS_PER_SECOND);
    for (int c = 0; c < trace.channels; c++) {
      ChannelTick cell;
      const int v = player.voice_table[c];
      if (v >= 0 && v < 128) {
        const RecordedVoice &rv = recorder::voices[v];
        SamplePlay &sp = play[c];
        if (positioned[v] >= 0) sp.position = positioned[v];
        else if (started[v]) sp.position = 0;
        // Only a sample of this module counts: a voice not yet given one still names the last.
        const SAMPLE *spl = rv.sample;
        if (!m->samples || spl < m->samples || spl >= m->samples + m->sample_count) spl = nullptr;
        const long len = spl ? static_cast<long>(spl->len) : 0;
        const bool loops =
            (rv.playmode & PLAYMODE_LOOP) != 0 && spl && spl->loop_end > spl->loop_start;
        cell.on = rv.running && len > 0 && (loops || sp.position < len);
        cell.hz = rv.frequency;
        cell.volume = rv.volume > 0 ? (rv.volume * 64 + 127) / 255 : 0;
        if (spl) cell.sample = static_cast<int>(spl - m->samples);
        const double advance = rv.frequency * seconds;
        cell.at_end = rv.running && len > 0 && !loops && sp.position + advance >= len &&
                      sp.position - advance < len;
        if (cell.on) sp.position += advance;
      }
      trace.cells.push_back(cell);
    }
  }
  music_stop();
  music_destroy(m);
  trace.ok = true;
  return trace;
}
