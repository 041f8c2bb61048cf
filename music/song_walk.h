/* song_walk.h - where a song played once ends, for tools and tests that tick the player themselves.
 *
 * A song "loops" when a row is about to be read again at a (position, row) already visited while
 * no pattern loop is running: from there it would repeat forever. Pattern loops are followed from
 * the module's own cells, the way the player counts them. Call music_walk_begin right before
 * music_play(m, 0), then music_walk_step after every music_tick.
 */
#ifndef ZIB_MUSIC_SONG_WALK_H
#define ZIB_MUSIC_SONG_WALK_H

#include "music/music.h"

struct music_song_walk {
  const ZODED *module;
  unsigned char visited[256 * 256 / 8];  // one bit per (position, row)
  int loop_count[64];                    // pattern-loop repeats still to go, per channel
  int loop_position;                     // the position loop_count belongs to
  unsigned rows_seen;                    // music_rows_read() when last looked at
  unsigned long rows;                    // rows read so far, the looping one not counted
};

enum {
  MUSIC_WALK_TICK = 0, /* a tick within a row */
  MUSIC_WALK_ROW,      /* a new row was read (music_current_position and _row tell which) */
  MUSIC_WALK_END,      /* the song ended by itself */
  MUSIC_WALK_LOOP      /* the song went back to a row it had played: it would repeat from here */
};

/* Where a tool gives up on a song that neither ends nor loops: about 12 hours at the fastest tempo. */
#define MUSIC_WALK_TICK_CAP 20000000UL

void music_walk_begin(music_song_walk *w, const ZODED *m);
int music_walk_step(music_song_walk *w);

#endif
