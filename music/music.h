/* music.h - the ZODED tracker-module music engine.
 *
 * Loads tracker modules (own VXM format, MOD, S3M, XM; IT and UMX are recognised) into one
 * in-memory structure, ZODED, and plays them through Allegro's digital voices.
 *
 * Ownership: a ZODED and everything hanging off it (tables, pattern cells, sample data) belongs
 * to whoever loaded it and is freed with music_destroy; modules loaded through a datafile belong
 * to the datafile, whose unloading calls music_destroy. Loaders allocate every part with the C
 * allocator (malloc/calloc), since music_destroy releases them with free. The engine owns its
 * voices (reserved by music_install), its silent initialisation sample and the player state.
 *
 * Threads: music_tick runs on Allegro's timer thread. It reads the current module and owns the
 * player state while a module plays; the main flow changes that state only under the busy
 * hand-off inside the music_* control operations (see music/control.cpp). Loading, detection
 * and information operations run in the main flow only.
 *
 * Files: music/ holds the player (control, tick, effects, pitch, envelope, voice layer);
 * music/loaders/ holds the file input layer and the format loaders.
 */
#ifndef ZIB_MUSIC_MUSIC_H
#define ZIB_MUSIC_MUSIC_H

#include <allegro.h>

/* ---- Module flags (ZODED.flags) ---- */
#define FLAG_XM 1     /* notes are note numbers, NOTE_INFO.sample names an instrument */
#define FLAG_AMIGA 2  /* with FLAG_XM: Amiga period table */
#define FLAG_LINEAR 4 /* with FLAG_XM: linear periods, 64 per semitone */

/* ---- Sample loop bits (SAMPLE_INFO.loop) ---- */
#define LOOP_ON 1
#define LOOP_PINGPONG 2

/* ---- Envelope type bits (INSTRUMENT_INFO.*_env_type) ---- */
#define ENV_ON 1
#define ENV_SUSTAIN 2
#define ENV_LOOP 4

/* ---- Special notes (NOTE_INFO.note) ---- */
#define NOTE_CUT (-1)
#define KEY_OFF (-2)

/* ---- Effect codes (NOTE_INFO.effect) ---- */
#define FX_ARPEGGIO 0
#define FX_PORTA_UP 1
#define FX_PORTA_DOWN 2
#define FX_TONE_PORTA 3
#define FX_VIBRATO 4
#define FX_TONE_PORTA_VOLSLIDE 5
#define FX_VIBRATO_VOLSLIDE 6
#define FX_TREMOLO 7
#define FX_SET_PAN 8
#define FX_SAMPLE_OFFSET 9
#define FX_VOLSLIDE 10
#define FX_POSITION_JUMP 11
#define FX_SET_VOLUME 12
#define FX_PATTERN_BREAK 13
#define FX_EXTENDED 14
#define FX_SPEED_TEMPO 15
#define FX_SET_SPEED 16
#define FX_S3M_VOLSLIDE 17
#define FX_S3M_PORTA_DOWN 18
#define FX_S3M_PORTA_UP 19
#define FX_TREMOR 20
#define FX_S3M_ARPEGGIO 21
#define FX_S3M_VIBRATO_VOLSLIDE 22
#define FX_S3M_TONE_PORTA_VOLSLIDE 23
#define FX_RETRIG_VOLSLIDE 24
#define FX_FINE_TREMOLO 25
#define FX_SET_TEMPO 26
#define FX_FINE_VIBRATO 27
#define FX_SET_GLOBAL_VOLUME 28
#define FX_S3M_SET_PAN 29
#define FX_XM_PORTA_UP 30
#define FX_XM_PORTA_DOWN 31
#define FX_XM_TONE_PORTA_VOLSLIDE 32
#define FX_XM_VIBRATO_VOLSLIDE 33
#define FX_XM_VOLSLIDE 34
#define FX_GLOBAL_VOLSLIDE 35
#define FX_KEY_OFF 36
#define FX_SET_ENVELOPE_POSITION 37
#define FX_PAN_SLIDE 38
#define FX_EXTRA_FINE_PORTA 39

/* ---- Extended sub-commands (FX_EXTENDED) ----
 * An FX_EXTENDED parameter is sub-command * 16 + value, sub-commands up to 20: the loaders
 * translate the formats' E and S commands into these, the VXM format stores them as they are,
 * and extended_command below is the one place that splits a parameter again. Sub-commands 5
 * and 15 are kept in a module but do nothing. */
#define EX_NONE 0                  /* also what a parameter outside 16..335 decodes to */
#define EX_FINE_PORTA_UP 1         /* memory shared with EX_FINE_PORTA_DOWN */
#define EX_FINE_PORTA_DOWN 2
#define EX_GLISSANDO 3             /* flag kept, not played */
#define EX_VIBRATO_WAVE 4
#define EX_FINETUNE 5              /* kept, not played */
#define EX_PATTERN_LOOP 6          /* value 0 sets the loop start, else loop value times */
#define EX_TREMOLO_WAVE 7
#define EX_SET_PAN 8               /* pan = 17 * value */
#define EX_RETRIG 9
#define EX_FINE_VOLSLIDE_UP 10
#define EX_FINE_VOLSLIDE_DOWN 11
#define EX_NOTE_CUT 12
#define EX_NOTE_DELAY 13
#define EX_PATTERN_DELAY 14        /* value rows */
#define EX_S3M_SET_PAN 16          /* value 0..7 right half, 8..15 left half */
#define EX_XM_FINE_PORTA_UP 17     /* own memories from here on */
#define EX_XM_FINE_PORTA_DOWN 18
#define EX_XM_FINE_VOLSLIDE_UP 19
#define EX_XM_FINE_VOLSLIDE_DOWN 20

/* The sub-command of an FX_EXTENDED parameter, EX_NONE when it is outside 16..335. */
static inline int extended_command(int parameter) {
  return parameter < 16 || parameter > 335 ? EX_NONE : parameter >> 4;
}
/* The value (low four bits) of an FX_EXTENDED parameter. */
static inline int extended_value(int parameter) { return parameter & 15; }
/* The FX_EXTENDED parameter of a sub-command and a value 0..15. */
static inline int extended_parameter(int command, int value) { return command * 16 + (value & 15); }

/* The datafile object type of an engine module. */
#define MUSIC_DAT_VXM DAT_ID('V', 'X', 'M', ' ')

/* ---- Module records ---- */

typedef struct SAMPLE_INFO {
  int length;        /* as the loader read it; the player uses the SAMPLE's len */
  int tuning;        /* no FLAG_XM: middle-C rate in Hz (0 = 4242); FLAG_XM: finetune + 128 */
  int relative_note; /* semitones, signed */
  int volume;        /* 0..64 */
  int pan;           /* 0..255, FLAG_XM only */
  int loop_start;
  int loop_end;
  int loop;          /* LOOP_ON, LOOP_PINGPONG */
  int vibrato_type;  /* auto-vibrato: kept, not played */
  int vibrato_sweep;
  int vibrato_depth;
  int vibrato_rate;
} SAMPLE_INFO;

typedef struct NOTE_INFO {
  int sample;    /* 1-based sample (or instrument with FLAG_XM); 0 = keep */
  int note;      /* 0 none; >0 note number (FLAG_XM) or frequency; NOTE_CUT, KEY_OFF */
  int volume;    /* volume column: 0 none, 16..80 set 0..64, 96..255 commands */
  int effect;    /* FX_* */
  int parameter; /* 0..255; FX_EXTENDED: sub-command * 16 + value (EX_*) */
} NOTE_INFO;

typedef struct PATTERN_INFO {
  NOTE_INFO *notes; /* rows * channel_count cells, row by row */
  int rows;
} PATTERN_INFO;

typedef struct INSTRUMENT_INFO {
  int note_sample[96]; /* 0-based sample index per note */
  int vol_env_value[12];
  int vol_env_pos[12];
  int vol_env_points;
  int vol_env_type;
  int vol_sustain_start;
  int vol_sustain_end;
  int vol_loop_start;
  int vol_loop_end;
  int pan_env_value[12];
  int pan_env_pos[12];
  int pan_env_points;
  int pan_env_type;
  int pan_sustain_start;
  int pan_sustain_end;
  int pan_loop_start;
  int pan_loop_end;
  int fadeout;
} INSTRUMENT_INFO;

typedef struct ZODED {
  char name[29];                /* up to 28 characters and a zero byte */
  SAMPLE_INFO *sample_info;     /* sample_count entries */
  PATTERN_INFO *patterns;       /* pattern_count entries */
  INSTRUMENT_INFO *instruments; /* instrument_count entries (FLAG_XM only) */
  SAMPLE *samples;              /* sample_count Allegro samples, parallel to sample_info */
  int song_length;              /* used entries of orders, 1..256 */
  int pattern_count;
  int orders[256];
  int channel_pan[64]; /* 0 left .. 255 right */
  int flags;           /* FLAG_* */
  int speed;           /* ticks per row */
  int tempo;           /* beats per minute */
  int restart_position; /* where a looping song goes on; at or past song_length: 0 */
  int channel_count; /* 1..64 */
  int instrument_count;
  int sample_count;
  int global_volume; /* 0..64 */
} ZODED;

/* Filled by the information operations. name holds the raw bytes of the file's name field
 * (up to 29); the extra byte leaves room for a terminator. */
typedef struct MODULE_INFO {
  int type; /* 1..9, see get_module_info */
  char type_name[20];
  char name[30];
} MODULE_INFO;

/* ---- Engine globals (defined in music/control.cpp) ---- */

/* Last error message of the engine; a single newline until the first error. */
extern char error_text[80];
/* -1: 15-sample MOD files are detected by load_module / get_module_info. Default 0. */
extern int enable_mod15;
/* -1 (default): every enabled S3M channel gets a channel; 0: only channels with data. */
extern int s3m_all_channels;

/* Writes a printf-style message into error_text, cut to fit. Loaders use it for every failure. */
void music_set_error(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/* ---- Player control (music/control.cpp) ---- */

int music_install(int voices); /* 1, or -1 */
void music_remove(void);
void music_play(ZODED *module, int loop);
void music_stop(void);
int music_is_playing(void); /* -1 playing, 0 not */
void music_pause(void);
void music_resume(void);
int music_is_paused(void);
void music_toggle_pause(void);
void music_next(void);
void music_previous(void);
void music_seek(int position);
void music_set_volume(int volume); /* 0..255 */
int music_get_volume(void);
void music_set_speed(int percent); /* 1..400 */
void music_set_pitch(int percent); /* 1..400 */
SAMPLE *music_get_sample(ZODED *module, int index);
void music_destroy(ZODED *module);
void music_lock(ZODED *module);
void music_register_type(void);

/* Allegro timer units in a minute: the tick interval is this divided by the ticks per minute
 * (tempo * 24 at normal speed, which is 2 * tempo / 5 ticks a second). */
#define MUSIC_TIMER_UNITS_PER_MINUTE (60 * TIMERS_PER_SECOND)

/* The timer callback: one tick of the player (music/tick.cpp). */
void music_tick(void);

/* ---- Pitch conversion (music/pitch.cpp); both follow the current module's flags ---- */
int note_to_period(int note, int tuning);
int period_to_frequency(int period);

/* ---- File input layer (music/loaders/fileio.cpp) ---- */
PACKFILE *open_file(const char *path, const char *mode);
void close_file(PACKFILE *f);
int reopen_at(PACKFILE **f, const char *path, long offset);
int skip_bytes(PACKFILE *f, long n);
long read_block(void *buf, long n, PACKFILE *f);
int read_byte(PACKFILE *f);
int read_be16(PACKFILE *f);
int read_be32(PACKFILE *f);
int read_le16(PACKFILE *f);
int read_le32(PACKFILE *f);
int write_byte(PACKFILE *f, int value);
int write_le16(PACKFILE *f, int value);
int write_le32(PACKFILE *f, int value);
long write_block(const void *buf, long n, PACKFILE *f);

/* ---- Own format (music/loaders/vxm.cpp) ---- */
ZODED *read_vxm(PACKFILE *f);
int detect_vxm(const char *path);
int get_vxm_info(PACKFILE *f, MODULE_INFO *info);
void *load_vxm_object(PACKFILE *f, long size); /* datafile load callback */

/* ---- MOD (music/loaders/mod.cpp) ---- */
int detect_mod31(const char *path);
int detect_mod15(const char *path);
ZODED *load_mod(const char *path, int sample_count);

/* ---- S3M (music/loaders/s3m.cpp) ---- */
int detect_s3m(const char *path);
ZODED *load_s3m(const char *path, int offset);

/* ---- XM (music/loaders/xm.cpp) ---- */
int detect_xm(const char *path);
ZODED *load_xm(const char *path, int offset);

/* ---- IT and UMX (music/loaders/it_umx.cpp) ---- */
int detect_it(const char *path);
int find_umx_s3m(const char *path);
int find_umx_xm(const char *path);
int find_umx_it(const char *path);
ZODED *load_it(const char *path, int offset);

/* ---- Loading by file name and information (music/loaders/detect.cpp) ---- */
ZODED *load_module(const char *path);
int get_module_info(const char *path, MODULE_INFO *info);
int get_mod_info(const char *path, int sample_count, MODULE_INFO *info);
int get_s3m_info(const char *path, int offset, MODULE_INFO *info);
int get_xm_info(const char *path, int offset, MODULE_INFO *info);
int get_it_info(const char *path, int offset, MODULE_INFO *info);

#endif
