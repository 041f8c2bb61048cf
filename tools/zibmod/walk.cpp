// zibmod walk: plays a module once through the real player as fast as it can, with silent
// voices and no timer, and reports how long the song lasts and how it ends.
//
// How the song ends is judged by the engine's song walk (music/song_walk.h).
#include <cstdio>
#include <cstring>

#include "music/inspect.h"
#include "music/song_walk.h"
#include "music/voice.h"
#include "tools/zibmod/zibmod.h"

int cmd_walk(const Args *args) {
  const char *path = args->operands[0];
  const bool print_rows = has_option(args, "--rows");
  const std::string file = json_string(path, std::strlen(path));
  std::string why;
  if (!check_input(path, &why)) {
    std::fprintf(stderr, "zibmod: %s\n", why.c_str());
    std::printf("{\"file\": %s, \"error\": %s}\n", file.c_str(), json_string(why.c_str(), why.size()).c_str());
    return kExitFailed;
  }
  if (!start_allegro_quietly()) return kExitFailed;
  music_set_voice_ops(music_silent_voice_ops());
  if (music_install(32) != 1) {
    std::fprintf(stderr, "zibmod: %s\n", error_text);
    return kExitFailed;
  }
  ZODED *m = load_module(path);
  if (!m) {
    std::fprintf(stderr, "zibmod: %s: %s\n", path, error_text);
    std::printf("{\"file\": %s, \"error\": %s}\n", file.c_str(),
                json_string(error_text, sizeof error_text).c_str());
    music_remove();
    return kExitFailed;
  }
  static music_song_walk walk;
  unsigned long ticks = 0;
  unsigned long long units = 0;
  const char *end = "tick_cap";
  music_walk_begin(&walk, m);
  music_play(m, 0);
  while (ticks < MUSIC_WALK_TICK_CAP) {
    const long interval = music_timer_interval();
    music_tick();
    const int step = music_walk_step(&walk);
    if (step == MUSIC_WALK_END || step == MUSIC_WALK_LOOP) {
      end = step == MUSIC_WALK_END ? "song_end" : "loop";
      break;
    }
    if (step == MUSIC_WALK_ROW && print_rows)
      std::printf("{\"position\": %d, \"row\": %d}\n", music_current_position(), music_current_row());
    ticks++;
    units += static_cast<unsigned long long>(interval);
  }
  std::printf("{\"file\": %s, \"duration_seconds\": %.3f, \"ticks\": %lu, \"rows\": %lu, "
              "\"end\": \"%s\"}\n",
              file.c_str(), static_cast<double>(units) / TIMERS_PER_SECOND, ticks, walk.rows, end);
  music_stop();
  music_destroy(m);
  music_remove();
  return kExitOk;
}
