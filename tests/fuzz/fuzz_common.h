/* fuzz_common.h - what both fuzz targets share: a quiet Allegro, the real player on silent
 * voices, and the play-then-destroy step every successfully loaded module goes through. */
#ifndef ZIB_TESTS_FUZZ_COMMON_H
#define ZIB_TESTS_FUZZ_COMMON_H

#include <cerrno>
#include <cstdlib>

#include "music/music.h"
#include "music/voice.h"

inline void fuzz_start(void) {
  install_allegro(SYSTEM_NONE, &errno, atexit);
  music_set_voice_ops(music_silent_voice_ops());
  music_install(32);
}

// Plays the module for a few hundred ticks, so that everything the loader built is read the
// way the player reads it, then frees it.
inline void fuzz_play_and_destroy(ZODED *m) {
  if (!m) return;
  music_play(m, 1);
  for (int i = 0; i < 400; i++) music_tick();
  music_stop();
  music_destroy(m);
}

#endif
