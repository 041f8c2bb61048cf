// The end of a song played once, judged after each tick; the rule is in song_walk.h.
#include "music/song_walk.h"

#include <cstring>

#include "music/inspect.h"

namespace {

bool pattern_loop_running(const music_song_walk *w) {
  for (int c : w->loop_count)
    if (c > 0) return true;
  return false;
}

// Follows the pattern-loop commands of the row just read, by the player's own rule. The walk keeps
// its own counts rather than reading the player's: it forgets them at every change of position,
// so a jump out of a running loop cannot hide a repeat from it for ever.
void follow_pattern_loops(music_song_walk *w, int position, int row) {
  if (position != w->loop_position) std::memset(w->loop_count, 0, sizeof w->loop_count);
  w->loop_position = position;
  const ZODED *m = w->module;
  if (position < 0 || position >= 256) return;
  const int p = m->orders[position];
  if (p < 0 || p >= m->pattern_count || !m->patterns[p].notes) return;
  const PATTERN_INFO *pat = &m->patterns[p];
  if (row < 0 || row >= pat->rows) return;
  for (int c = 0; c < m->channel_count && c < 64; c++) {
    const NOTE_INFO &n = pat->notes[row * m->channel_count + c];
    if (n.effect != FX_EXTENDED || extended_command(n.parameter) != EX_PATTERN_LOOP) continue;
    const int v = extended_value(n.parameter);
    if (v != 0) w->loop_count[c] = music_pattern_loop_next_count(w->loop_count[c], v);
  }
}

}  // namespace

void music_walk_begin(music_song_walk *w, const ZODED *m) {
  std::memset(w, 0, sizeof *w);
  w->module = m;
  w->loop_position = -1;
  w->rows_seen = music_rows_read();
}

int music_walk_step(music_song_walk *w) {
  if (music_song_ended()) return MUSIC_WALK_END;
  if (music_rows_read() == w->rows_seen) return MUSIC_WALK_TICK;
  w->rows_seen = music_rows_read();
  const int position = music_current_position(), row = music_current_row();
  const unsigned key = static_cast<unsigned>(position & 255) * 256 + static_cast<unsigned>(row & 255);
  const unsigned char bit = static_cast<unsigned char>(1u << (key & 7));
  if ((w->visited[key >> 3] & bit) && !pattern_loop_running(w)) return MUSIC_WALK_LOOP;
  w->visited[key >> 3] |= bit;
  follow_pattern_loops(w, position, row);
  w->rows++;
  return MUSIC_WALK_ROW;
}
