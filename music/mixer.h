/* mixer.h - software voices behind the voice table (voice.h), for rendering offline.
 *
 * music_mixer_voice_ops() is a voice table whose voices are mixed here instead of by a sound
 * driver, and whose timer is a clock that advances with the frames mixed. Plug it in with
 * music_set_voice_ops before music_install; then the real player runs by itself as frames are
 * rendered: music_mixer_render mixes frames and calls the installed timer procedure (music_tick)
 * each time the clock has run for its interval (install_int_ex's speed, in Allegro timer units of
 * 1193181 per second). A newly installed timer is due at once, so a render starts with a tick.
 *
 * Output: 44100 frames per second, 16-bit signed stereo, interleaved left, right; the sum of all
 * voices, saturated to 16 bits.
 *
 * Levels follow Allegro 4's own mixer at its default volume per voice, as measured through a
 * sound-file sink: a voice's sample (8-bit points scaled to 16 bits) is multiplied by
 *     left  = volume / 255 * (255 - pan) / 255
 *     right = volume / 255 * pan / 255
 * with volume 0..255 and pan 0 (left) .. 255 (right): a linear law on both. Volume 255 panned
 * hard left plays the sample at full scale on the left only; centred (pan 128) it plays at about
 * half scale on each side. Neither the number of voices nor anything else scales the level.
 *
 * Pitch: a voice at frequency F steps F / 44100 sample frames per output frame (32-bit fraction),
 * with linear interpolation between a frame and the next frame in playing order.
 * Playing order, with loop_start ls and loop_end le of the voice's SAMPLE (le exclusive):
 *  - no loop: frames 0 .. len-1, then the voice is finished (position -1);
 *  - PLAYMODE_LOOP: 0 .. le-1, then ls .. le-1 again and again;
 *  - PLAYMODE_LOOP | PLAYMODE_BIDIR: 0 .. le-1, then le-1 down to ls, then ls up to le-1, and so
 *    on: each turn plays its end frame twice, so the back-and-forth period is 2 * (le - ls).
 * Loop points outside the sample are clamped into it; a loop that is left empty plays as no loop.
 * PLAYMODE_BACKWARD is not supported (the player never asks for it).
 * A voice starts as allocate_voice leaves it in Allegro: volume 255, pan 128, the sample's own
 * frequency, no loop, position 0, stopped; reallocate_voice is a deallocate plus an allocate.
 *
 * One mixer per program, not thread-safe: tick and mix from one thread (the timer procedure is
 * called from inside music_mixer_render). music_mixer_reset frees every voice and the timer.
 */
#ifndef ZIB_MUSIC_MIXER_H
#define ZIB_MUSIC_MIXER_H

#include <cstdint>

#include "music/voice.h"

constexpr int MUSIC_MIXER_RATE = 44100;
constexpr int MUSIC_MIXER_VOICES = 256;

const music_voice_ops *music_mixer_voice_ops(void);

/* Frees every voice, forgets the timer and sets the clock to 0. */
void music_mixer_reset(void);

/* Mixes frames (interleaved stereo into out, 2 * frames values), calling the timer procedure
 * before the first frame at which it is due. */
void music_mixer_render(int16_t *out, int frames);

/* The same in steps, for callers that look at the player after each tick:
 * frames before the timer is due (0: due now; -1: no timer installed), */
long music_mixer_frames_until_timer(void);
/* calls the timer procedure now and starts its next interval (nothing without a timer), */
void music_mixer_run_timer(void);
/* and mixes frames while advancing the clock, without calling the timer procedure. */
void music_mixer_mix(int16_t *out, int frames);

/* Voices allocated at the moment (for tests and leak checks). */
int music_mixer_voices_in_use(void);

#endif
