/* voice.h - the one thin layer between the player and Allegro's voices and timer.
 *
 * Every call the engine makes into Allegro's voice functions and into install_int_ex/remove_int
 * goes through the table set with music_set_voice_ops. By default that table calls Allegro; a
 * test records the calls, and a tool or fuzzer plugs in the silent table to run the real player
 * without a sound driver or timer (then it calls music_tick itself). Set the table before
 * music_install and keep it until music_remove. The calls happen on whatever thread runs the
 * player: the main flow or Allegro's timer thread.
 */
#ifndef ZIB_MUSIC_VOICE_H
#define ZIB_MUSIC_VOICE_H

#include "music/music.h"

/* Each entry behaves as the Allegro function of the same name. What the engine relies on, and what
 * a replacement (a software mixer, a recorder) must keep:
 * - deallocate_voice and reallocate_voice release the voice's old sample under the mixer's lock:
 *   once they return, nothing reads that sample's data any more, so it may be freed. (voice_stop
 *   gives no such promise: it only marks the voice stopped.)
 * - voice_stop keeps the voice's sample, play mode and position; voice_start plays on from there.
 * - voice_get_position reports the play position in frames while the voice sounds, and -1 once a
 *   one-shot sample has played out. Pause therefore reads it before stopping a voice (Allegro's
 *   own table also reports -1 for a stopped voice), and resume sets it back before starting.
 */
struct music_voice_ops {
  int (*allocate_voice)(const SAMPLE *spl);                /* voice number, or -1 */
  void (*deallocate_voice)(int voice);
  void (*reallocate_voice)(int voice, const SAMPLE *spl);  /* stopped, play mode and position 0 */
  void (*voice_start)(int voice);
  void (*voice_stop)(int voice);
  void (*voice_set_frequency)(int voice, int frequency);   /* frames per second */
  void (*voice_set_volume)(int voice, int volume);         /* 0..255 */
  void (*voice_set_pan)(int voice, int pan);               /* 0 left .. 255 right */
  void (*voice_set_playmode)(int voice, int playmode);     /* PLAYMODE_* bits */
  void (*voice_set_position)(int voice, int position);     /* frames */
  int (*voice_get_position)(int voice);                    /* frames, -1 when not sounding */
  int (*install_int_ex)(void (*proc)(void), long speed);   /* also changes a running timer's rate */
  void (*remove_int)(void (*proc)(void));
};

/* null restores the Allegro table. The table is copied. */
void music_set_voice_ops(const music_voice_ops *ops);
const music_voice_ops *music_allegro_voice_ops(void);
/* Hands out voice numbers 0, 1, 2, ... from allocate_voice, reports every voice as stopped
 * (position -1) and ignores everything else, the timer included. */
const music_voice_ops *music_silent_voice_ops(void);

/* The table in use (the player calls through it). */
extern music_voice_ops voice_ops;

#endif
