/* inspect.h - read-only views of the player for tools, fuzzers and tests that run music_tick
 * themselves (with the silent voice table of voice.h). Call them from the thread that ticks.
 */
#ifndef ZIB_MUSIC_INSPECT_H
#define ZIB_MUSIC_INSPECT_H

/* The interval last given to install_int_ex, in Allegro timer units (1193181 per second);
 * 0 before the first play. Changes with tempo effects and music_set_speed. */
long music_timer_interval(void);
/* Song position, row within the pattern and tick within the row (-1 before the first tick).
 * These read the tick's own fields: only for the thread that ticks. */
int music_current_position(void);
int music_current_row(void);
int music_current_tick(void);
/* Counts every row read (tick 0 of a row); a walker sees a new row when it changes. */
unsigned music_rows_read(void);
/* -1 once a song played with loop 0 has ended (cleared by music_play), else 0. */
int music_song_ended(void);

/* The pattern-loop rule, shared by the player and the song walk: the repeats still to go after a
 * row whose EX_PATTERN_LOOP has value v (not 0), given those before it. Below 1: the loop is done. */
static inline int music_pattern_loop_next_count(int count, int v) { return count < 1 ? v : count - 1; }

/* Song position and row as the last tick (or play/stop) left them, as one matching pair. Safe
 * from any thread while the real timer ticks; either pointer may be null. */
void music_position_snapshot(int *position, int *row);

#endif
