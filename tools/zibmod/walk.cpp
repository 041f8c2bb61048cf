// zibmod walk: plays a module once through the real player as fast as it can, with silent
// voices and no timer, and reports how long the song lasts and how it ends.
//
// The song "loops" when a row is about to be read again at a (position, row) already visited
// while no pattern loop is running: from there it would repeat forever. Pattern loops are
// followed from the module's own cells, the way the player counts them.
#include <cstdio>
#include <cstring>
#include <vector>

#include "music/inspect.h"
#include "music/voice.h"
#include "tools/zibmod/zibmod.h"

namespace {

constexpr long kTimerUnitsPerSecond = 1193181L;
// Bounds the walk of any module: about 12 hours at the fastest tempo.
constexpr unsigned long kTickCap = 20000000UL;

struct LoopTracker {
  int count[64] = {0};
  int position = -1;

  bool running() const {
    for (int c : count)
      if (c > 0) return true;
    return false;
  }
  // Follows the pattern-loop commands of the row just read.
  void row_read(const ZODED *m, int position, int row) {
    if (position != this->position) std::memset(count, 0, sizeof count);
    this->position = position;
    if (position < 0 || position >= 256) return;
    const int p = m->orders[position];
    if (p < 0 || p >= m->pattern_count || !m->patterns[p].notes) return;
    const PATTERN_INFO *pat = &m->patterns[p];
    if (row < 0 || row >= pat->rows) return;
    for (int c = 0; c < m->channel_count && c < 64; c++) {
      const NOTE_INFO &n = pat->notes[row * m->channel_count + c];
      if (n.effect != FX_EXTENDED || (n.parameter >> 4) != 6) continue;
      const int v = n.parameter & 15;
      if (v != 0) count[c] = count[c] < 1 ? v : count[c] - 1;
    }
  }
};

}  // namespace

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
  std::vector<bool> visited(256 * 256);
  LoopTracker loops;
  unsigned long ticks = 0, rows = 0;
  unsigned long long units = 0;
  const char *end = "tick_cap";
  unsigned seen = music_rows_read();
  music_play(m, 0);
  while (ticks < kTickCap) {
    const long interval = music_timer_interval();
    music_tick();
    if (music_song_ended()) {
      end = "song_end";
      break;
    }
    if (music_rows_read() != seen) {
      seen = music_rows_read();
      const int position = music_current_position(), row = music_current_row();
      const size_t key = static_cast<size_t>(position & 255) * 256 + (row & 255);
      if (visited[key] && !loops.running()) {
        end = "loop";
        break;
      }
      visited[key] = true;
      loops.row_read(m, position, row);
      rows++;
      if (print_rows) std::printf("{\"position\": %d, \"row\": %d}\n", position, row);
    }
    ticks++;
    units += static_cast<unsigned long long>(interval);
  }
  std::printf("{\"file\": %s, \"duration_seconds\": %.3f, \"ticks\": %lu, \"rows\": %lu, "
              "\"end\": \"%s\"}\n",
              file.c_str(), static_cast<double>(units) / kTimerUnitsPerSecond, ticks, rows, end);
  music_stop();
  music_destroy(m);
  music_remove();
  return kExitOk;
}
