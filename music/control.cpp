// Player control: install and remove, play, stop, seek, pause, volume, speed and pitch ratios,
// module look-ups and destruction, and the datafile object type. Every operation that touches
// state the tick reads does so under the Handoff (player.h).
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "music/inspect.h"
#include "music/player.h"
#include "music/voice.h"

#include <allegro/internal/aintern.h>  // _add_exit_func: after allegro.h, as it demands

char error_text[80] = "\n";
int enable_mod15 = 0;
int s3m_all_channels = -1;

PLAYER_STATE player;
CHANNEL_STATE channels[64];
thread_local int handoff_depth = 0;

Handoff::Handoff() {
  if (handoff_depth++ != 0) return;
  player.busy.store(-1);
  while (player.in_tick.load() != 0) std::this_thread::yield();
}

Handoff::~Handoff() {
  if (--handoff_depth == 0) player.busy.store(0);
}

void music_set_error(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(error_text, sizeof error_text, format, args);  // cuts long messages to fit
  va_end(args);
}

namespace {


void destroy_object(void *data) { music_destroy(static_cast<ZODED *>(data)); }

void silence_voices() {
  for (int c = 0; c < player.voice_count; c++) {
    const int v = player.voice_table[c];
    if (v < 0) continue;
    voice_ops.voice_stop(v);
    voice_ops.voice_set_volume(v, 0);
  }
}

void forget_paused_positions() {
  for (int &p : player.paused_position) p = -1;
}

void stop_unguarded() {
  if (!player.current_module.load()) return;
  player.playing.store(0);
  player.position = 0;
  silence_voices();
  forget_paused_positions();  // a stopped song has nothing for resume to bring back
  player.current_module.store(nullptr);
  publish_place();
}

bool holds_sample_of(const ZODED *m, const SAMPLE *spl) {
  if (!m->samples || !spl || m->sample_count <= 0) return false;
  const auto first = reinterpret_cast<std::uintptr_t>(m->samples);
  const auto at = reinterpret_cast<std::uintptr_t>(spl);
  return at >= first && at < first + static_cast<std::uintptr_t>(m->sample_count) * sizeof(SAMPLE);
}

// Hands every voice that may still read one of m's samples back to the silent init_sample.
// voice_stop only clears a flag that the mixer reads without its lock, so a buffer being mixed
// could still read the old data; reallocate_voice releases the voice under the mixer's lock, and
// once it returns the mixer holds no pointer into m.
void release_voices_from(const ZODED *m) {
  for (int c = 0; c < 64; c++) {
    if (!holds_sample_of(m, player.voice_sample[c])) continue;
    const int v = player.voice_table[c];
    if (v >= 0 && player.init_sample) voice_ops.reallocate_voice(v, player.init_sample);
    player.voice_sample[c] = nullptr;
    player.paused_position[c] = -1;
  }
}

void reset_channel(CHANNEL_STATE *ch, const ZODED *m, int c) {
  const int keep_up = ch->extra_fine_up_memory, keep_down = ch->extra_fine_down_memory;
  std::memset(ch, 0, sizeof *ch);
  ch->extra_fine_up_memory = keep_up;
  ch->extra_fine_down_memory = keep_down;
  ch->fade_volume = 32768;
  ch->vol_env.current = 64;
  ch->pan_env.current = 32;
  ch->tremolo_shift = 6;
  ch->vibrato_shift = 5;
  ch->tuning = (m->flags & FLAG_XM) ? 0 : 8363;
  if (c < player.voice_count) ch->pan = m->channel_pan[c];
}

}  // namespace

void program_timer(void) {
  // Tempo slides and damaged files can give any tempo: bound it so the interval stays positive
  // and finite (at most 1000 beats per minute, at least one tick per minute).
  const int tempo = std::clamp(player.cur_tempo, 1, 1000);
  int divisor = (tempo * 24 * player.speed_ratio.load()) / 100;
  if (divisor < 1) divisor = 1;
  const long interval = MUSIC_TIMER_UNITS_PER_MINUTE / divisor;
  player.timer_interval.store(interval);
  voice_ops.install_int_ex(music_tick, interval);
}

void play_unguarded(ZODED *m, int loop) {
  // Stop the old module without dropping `playing`: a looping song restarts here on the timer
  // thread, and the main flow polling music_is_playing must never see it stopped in between.
  if (player.current_module.load()) silence_voices();
  player.mod_flags = m->flags;
  for (int c = 0; c < 64; c++) reset_channel(&channels[c], m, c);
  player.tick = -1;
  player.row = 0;
  player.position = 0;
  player.pattern = m->orders[0];
  player.cur_tempo = m->tempo;
  player.cur_speed = m->speed;
  player.cur_global_volume = m->global_volume;
  player.break_row = player.break_position = player.pattern_delay = 0;
  player.skip_pending = player.skip_target = 0;  // a seek made while idle must not leak in
  player.paused.store(0);
  forget_paused_positions();
  player.playing.store(-1);
  player.song_ended.store(0);
  player.loop_song = loop != 0 ? -1 : 0;
  publish_place();
  program_timer();
  player.current_module.store(m);
}

void publish_place(void) {
  const unsigned long long position = static_cast<unsigned>(player.position);
  player.place.store(position << 32 | static_cast<unsigned>(player.row));
}

void seek_unguarded(int target_plus_one) {
  player.skip_pending = 1;
  player.skip_target = target_plus_one < 1 ? 1 : target_plus_one;
}

int music_install(int voices) {
  if (player.installed.load()) return 1;
  music_register_type();
  if (voices > 64 || voices <= 0) return -1;
  if (!player.init_sample) {
    SAMPLE *spl = static_cast<SAMPLE *>(std::calloc(1, sizeof(SAMPLE)));
    if (!spl) {
      // "setup" as one word is the message's own; kept on purpose.
      music_set_error("Unable to setup initialization sample");
      return -1;
    }
    spl->bits = 8;
    spl->stereo = 0;
    spl->freq = 1000;
    spl->priority = 192;
    spl->len = 0;
    spl->loop_start = 0;
    spl->loop_end = 0;
    spl->param = static_cast<unsigned long>(-1);
    spl->data = std::calloc(1, 1);  // zero frames, but never a null block
    if (!spl->data) {
      // "setup" as one word is the message's own; kept on purpose.
      music_set_error("ZODED : Not enough memory to setup initialization sample");
      std::free(spl);
      return -1;
    }
    player.init_sample = spl;
  }
  Handoff guard;
  bool failed = false;
  for (int c = 0; c < voices; c++) {
    const int v = voice_ops.allocate_voice(player.init_sample);
    player.voice_table[c] = v;
    player.voice_sample[c] = nullptr;
    if (v < 0) {
      failed = true;
      continue;
    }
    channels[c].volume = 0;
    voice_ops.voice_set_volume(v, 0);
    voice_ops.voice_start(v);
  }
  if (failed) {
    for (int c = 0; c < voices; c++) {
      if (player.voice_table[c] != -1) voice_ops.deallocate_voice(player.voice_table[c]);
      player.voice_table[c] = -1;
    }
    music_set_error("ZODED : Unable to allocate enough voices");
    return -1;
  }
  player.voice_count = voices;
  player.playing.store(0);
  player.speed_ratio.store(100);
  player.pitch_ratio.store(100);
  player.installed.store(-1);
  // Runs inside allegro_exit, before Allegro takes the sound and timer drivers down.
  _add_exit_func(music_remove, "music_remove");
  return 1;
}

void music_remove(void) {
  _remove_exit_func(music_remove);
  {
    Handoff guard;
    stop_unguarded();
  }
  voice_ops.remove_int(music_tick);  // outside the hand-off: it may wait for a tick to finish
  Handoff guard;
  for (int c = 0; c < 64; c++) {
    if (player.voice_table[c] >= 0) voice_ops.deallocate_voice(player.voice_table[c]);
    player.voice_table[c] = -1;
    player.voice_sample[c] = nullptr;
  }
  forget_paused_positions();
  player.voice_count = 0;
  player.timer_interval.store(0);
  player.installed.store(0);
}

void music_play(ZODED *module, int loop) {
  if (!module) {
    music_set_error("Can't play a ZODED pointer with null value");
    return;
  }
  Handoff guard;
  play_unguarded(module, loop);
}

void music_stop(void) {
  Handoff guard;
  stop_unguarded();
}

int music_is_playing(void) { return player.playing.load(); }

void music_pause(void) {
  Handoff guard;
  if (player.paused.load()) return;  // the voices are already stopped: keep where they stood
  player.paused.store(-1);
  for (int c = 0; c < player.voice_count; c++) {
    const int v = player.voice_table[c];
    if (v < 0) continue;
    // Only a sounding voice has a position; once stopped it reports -1, so take it now.
    player.paused_position[c] = voice_ops.voice_get_position(v);
    voice_ops.voice_stop(v);
  }
}

void music_resume(void) {
  Handoff guard;
  if (!player.paused.load()) return;  // nothing was stopped
  player.paused.store(0);
  // A seek made while paused silences every voice on the next tick: bring nothing back for it.
  const bool restart = player.skip_pending == 0;
  for (int c = 0; c < player.voice_count; c++) {
    const int v = player.voice_table[c];
    const int at = player.paused_position[c];
    player.paused_position[c] = -1;
    // Voices that had ended (one-shot samples played out) stay ended.
    if (!restart || v < 0 || at < 0) continue;
    voice_ops.voice_set_position(v, at);
    voice_ops.voice_start(v);
  }
}

int music_is_paused(void) { return player.playing.load() ? player.paused.load() : 0; }

void music_toggle_pause(void) {
  if (player.paused.load())
    music_resume();
  else
    music_pause();
}

void music_next(void) {
  Handoff guard;
  seek_unguarded(player.position + 2);
}

void music_previous(void) {
  Handoff guard;
  seek_unguarded(player.position);
}

void music_seek(int position) {
  // Any target past the order table ends the song alike; the bound keeps n + 1 from overflowing.
  Handoff guard;
  seek_unguarded(std::clamp(position, 0, 256) + 1);
}

void music_set_volume(int volume) {
  Handoff guard;
  player.music_volume.store(std::clamp(volume, 0, 255));
  for (int c = 0; c < player.voice_count; c++)
    if (player.voice_table[c] >= 0)
      voice_ops.voice_set_volume(player.voice_table[c], mixed_volume(&channels[c]));
}

int music_get_volume(void) { return player.music_volume.load(); }

void music_set_speed(int percent) {
  Handoff guard;
  player.speed_ratio.store(std::clamp(percent, 1, 400));
  if (player.playing.load()) program_timer();
}

void music_set_pitch(int percent) { player.pitch_ratio.store(std::clamp(percent, 1, 400)); }

SAMPLE *music_get_sample(ZODED *module, int index) {
  if (!module) {
    music_set_error("ZODED pointer passed in is a NULL value");
    return nullptr;
  }
  if (index < 0 || index >= module->sample_count || !module->samples) {
    music_set_error("Incorrect value of no sample found");
    return nullptr;
  }
  return &module->samples[index];
}

void music_destroy(ZODED *module) {
  if (!module) return;
  {
    Handoff guard;
    if (player.current_module.load() == module) stop_unguarded();
    // Also after an earlier stop: stopped voices still point at the samples they last played.
    release_voices_from(module);
  }
  std::free(module->sample_info);
  std::free(module->instruments);
  if (module->patterns) {
    for (int i = 0; i < module->pattern_count; i++) std::free(module->patterns[i].notes);
    std::free(module->patterns);
  }
  if (module->samples) {
    for (int i = 0; i < module->sample_count; i++) std::free(module->samples[i].data);
    std::free(module->samples);
  }
  std::free(module);
}

void music_lock(ZODED *module) {
  if (!module || !module->samples) return;
  for (int i = 0; i < module->sample_count; i++) lock_sample(&module->samples[i]);
}

void music_register_type(void) {
  if (player.type_registered) return;
  register_datafile_object(MUSIC_DAT_VXM, load_vxm_object, destroy_object);
  player.type_registered = -1;
}

long music_timer_interval(void) { return player.timer_interval.load(); }
void music_position_snapshot(int *position, int *row) {
  const unsigned long long place = player.place.load();
  if (position) *position = static_cast<int>(static_cast<unsigned>(place >> 32));
  if (row) *row = static_cast<int>(static_cast<unsigned>(place & 0xFFFFFFFFu));
}
int music_current_position(void) { return player.position; }
int music_current_row(void) { return player.row; }
int music_current_tick(void) { return player.tick; }
unsigned music_rows_read(void) { return player.rows_read.load(); }
int music_song_ended(void) { return player.song_ended.load(); }
