/* player.h - the player's run-time state (internal to the engine, tests may read it).
 *
 * Everything the timer thread (music_tick) and the main flow share lives in one record, `player`,
 * plus the 64 channel records. The hand-off: the main flow raises `busy` and waits until `in_tick`
 * reads 0; the tick sets `in_tick` before it looks at `busy` and leaves at once when busy is up.
 * Both sides use sequentially consistent atomics, so at most one of them touches the plain fields
 * at a time. Code already running inside the tick (a looping song's restart) skips the hand-off.
 */
#ifndef ZIB_MUSIC_PLAYER_H
#define ZIB_MUSIC_PLAYER_H

#include <atomic>

#include "music/music.h"

struct ENVELOPE_STATE {
  int value[12];
  int pos[12];
  int type;
  int points;
  int loop_start;
  int loop_end;
  int sustain_start;
  int sustain_end;
  int point_a;
  int point_b;
  int position;
  int current;
};

struct CHANNEL_STATE {
  ENVELOPE_STATE vol_env;
  ENVELOPE_STATE pan_env;
  int instrument;
  int sample;
  int volume;
  int note;
  int period;
  int tuning;
  int relative_note;
  int pan;
  int trigger;
  int key_off;
  int fade_volume;
  int fadeout;
  int out_volume;
  int out_period;
  int out_pan;
  int pan_slide, pan_slide_memory;
  int vol_pan_left_memory, vol_pan_right_memory;
  int porta_on, porta_speed;
  int fine_porta_memory;
  int s3m_porta_on, s3m_porta_speed, s3m_porta_fine;
  int xm_porta_up_on, xm_porta_up_speed, xm_porta_down_on, xm_porta_down_speed;
  int xm_fine_down_memory, xm_fine_up_memory;
  int extra_fine_up_memory, extra_fine_down_memory;
  int vol_slide;
  int s3m_vol_slide_on, s3m_vol_slide_fine, s3m_vol_slide_speed;
  int xm_vol_slide_on, xm_vol_slide_speed;
  int fine_vol_up_memory, fine_vol_down_memory;
  int loop_jump, loop_count, loop_row;
  int tremolo_on, tremolo_wave, tremolo_pos, tremolo_speed, tremolo_depth, tremolo_shift;
  int vibrato_on, vibrato_wave, vibrato_pos, vibrato_speed, vibrato_depth, vibrato_shift;
  int tone_porta_on, tone_porta_speed, tone_porta_target;
  int arpeggio_on, arpeggio;
  int tremor_on, tremor_count, tremor_times;
  int note_delay;
  int note_cut;
  int glissando;
  int retrig_interval;
  int retrig_vol_on, retrig_vol_interval, retrig_vol_change;
  int offset_pending, offset;
  int global_slide_on, global_slide;
};

struct PLAYER_STATE {
  /* Shared with the main flow without the hand-off. */
  std::atomic<int> busy{0};
  std::atomic<int> in_tick{0};
  std::atomic<int> playing{0};
  std::atomic<int> paused{0};
  std::atomic<int> installed{0};
  std::atomic<ZODED *> current_module{nullptr};
  std::atomic<int> music_volume{255};
  std::atomic<int> speed_ratio{100};
  std::atomic<int> pitch_ratio{100};
  std::atomic<long> timer_interval{0}; /* last interval given to install_int_ex, 0 = none */
  std::atomic<unsigned> rows_read{0};  /* rows read since start (for tools walking a song) */
  std::atomic<int> song_ended{0};      /* -1 once a song played once has ended */
  /* Song position (high half) and row (low half) as the tick last left them, published in one
   * store so that another thread reads a matching pair (music_position_snapshot). */
  std::atomic<unsigned long long> place{0};

  /* Owned by the tick while a module plays; the main flow writes them under the hand-off. */
  SAMPLE *init_sample = nullptr;
  int voice_table[64];
  int voice_count = 0;
  /* The SAMPLE each channel's voice was last given (null: init_sample or none), so that a module
   * being destroyed can take its samples away from the voices that may still read them. */
  const SAMPLE *voice_sample[64] = {};
  /* Where each channel's voice stood when music_pause stopped it, -1 = not sounding; resume
   * sets it back and restarts the voice, since a stopped voice no longer reports a position. */
  int paused_position[64];
  int tick = -1;
  int row = 0;
  int pattern = 0;
  int position = 0;
  int mod_flags = 0;
  int cur_tempo = 0, cur_speed = 0;
  int cur_global_volume = 0;
  int break_row = 0, break_position = 0;
  int pattern_delay = 0;
  int skip_pending = 0, skip_target = 0;
  int loop_song = 0;
  int type_registered = 0;
  unsigned random_state = 0x2545F491u;

  PLAYER_STATE() {
    for (int &v : voice_table) v = -1;
    for (int &p : paused_position) p = -1;
  }
};

extern PLAYER_STATE player;
extern CHANNEL_STATE channels[64];

/* Nesting depth of the hand-off on this thread; the tick runs with depth 1 so that the
 * operations it calls for restarts do not wait for themselves. */
extern thread_local int handoff_depth;

/* Holds the tick out for its lifetime: raises busy, then waits for a tick in progress to leave. */
class Handoff {
 public:
  Handoff();
  ~Handoff();
  Handoff(const Handoff &) = delete;
  Handoff &operator=(const Handoff &) = delete;
};

/* ---- control.cpp ---- */
/* Programs the tick timer from cur_tempo and speed_ratio, bounded so that no tempo can divide
 * by zero or give a negative or absurd interval. */
void program_timer(void);
/* The playing operations without the hand-off (the tick calls them for restarts). */
void play_unguarded(ZODED *module, int loop);
void seek_unguarded(int target_plus_one);
/* Publishes position and row for music_position_snapshot (called by whoever holds the state). */
void publish_place(void);

/* ---- tick.cpp ---- */
/* Rows of the pattern at song position pos, or 64 for a position naming no playable pattern. */
int rows_at(const ZODED *m, int pos);
/* A channel's volume for its voice, 0..255: channel, global, fade, music volume and envelope. */
int mixed_volume(const CHANNEL_STATE *ch);

/* ---- effects.cpp ---- */
void effect_row_action(CHANNEL_STATE *ch, const NOTE_INFO *cell);
void volume_column_action(CHANNEL_STATE *ch, int b, int note);
void tick_actions(CHANNEL_STATE *ch);
void every_tick_steps(CHANNEL_STATE *ch);
int arpeggio_note(int period, int semitones);
int sample_default_volume(const ZODED *m, const CHANNEL_STATE *ch, int s);
extern const int sine_table[32];

/* ---- envelope.cpp ---- */
void envelope_reset(ENVELOPE_STATE *env, int current);
void envelope_setup(ENVELOPE_STATE *env, const int *values, const int *positions, int type,
                    int points, int loop_start, int loop_end, int sustain_start, int sustain_end);
void envelope_step(ENVELOPE_STATE *env, int default_value, int key_off);
void envelope_set_position(ENVELOPE_STATE *env, int t);

/* ---- pitch.cpp ---- */
/* Both conversions read player.mod_flags; these take the flags explicitly. */
int note_to_period_flags(int flags, int n, int tuning);
int period_to_frequency_flags(int flags, int p);
extern const unsigned linear_table[768];
extern const unsigned short amiga_table[104];
extern const int octave0_table[12];

#endif
