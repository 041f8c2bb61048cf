/* fuzz_common.h - what both fuzz targets share: a quiet Allegro, the real player on silent
 * voices, and the play-then-destroy step every successfully loaded module goes through. */
#ifndef ZIB_TESTS_FUZZ_COMMON_H
#define ZIB_TESTS_FUZZ_COMMON_H

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "music/music.h"
#include "music/voice.h"
#include "tests/support/heap_peak.h"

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

// One load may hold at most twice the input's size plus 1 MB of heap: a peak above that is a
// fault like any crash.
inline void fuzz_check_heap(size_t peak, size_t size) {
  const size_t allowance = 2 * size + 1024 * 1024;
  if (peak <= allowance) return;
  std::fprintf(stderr, "load peaked at %zu bytes of heap for %zu bytes of input (allowance %zu)\n",
               peak, size, allowance);
  std::abort();
}

#endif
