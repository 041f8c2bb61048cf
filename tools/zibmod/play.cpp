// zibmod play: plays a module through Allegro's sound, showing where the song is on one line.
#include <atomic>
#include <csignal>
#include <cstdio>

#include "music/inspect.h"
#include "tools/zibmod/zibmod.h"

namespace {

std::atomic<bool> interrupted{false};

void on_interrupt(int) { interrupted.store(true); }

}  // namespace

int cmd_play(const Args *args) {
  const char *path = args->operands[0];
  const bool loop = has_option(args, "--loop");
  std::string why;
  if (!check_input(path, &why)) {
    std::fprintf(stderr, "zibmod: %s\n", why.c_str());
    return kExitFailed;
  }
  if (allegro_init() != 0 || install_timer() != 0) {
    std::fprintf(stderr, "zibmod: cannot start Allegro\n");
    return kExitFailed;
  }
  // The file is loaded before the sound card is opened, so a bad file is reported as such.
  ZODED *m = load_module(path);
  if (!m) {
    std::fprintf(stderr, "zibmod: %s: %s\n", path, error_text);
    return kExitFailed;
  }
  reserve_voices(32, 0);
  if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0) {
    std::fprintf(stderr, "zibmod: no sound: %s\n", allegro_error);
    music_destroy(m);
    return kExitFailed;
  }
  if (music_install(32) != 1) {
    std::fprintf(stderr, "zibmod: %s\n", error_text);
    music_destroy(m);
    return kExitFailed;
  }
  std::signal(SIGINT, on_interrupt);
  music_play(m, loop ? 1 : 0);
  const int start = retrace_count;
  while (!interrupted.load() && music_is_playing()) {
    const int seconds = (retrace_count - start) / 70;  // Allegro's retrace counter: 70 per second
    int position = 0, row = 0;
    music_position_snapshot(&position, &row);  // the timer thread is ticking: read the snapshot
    std::printf("\rposition %3d  row %3d  %3d:%02d ", position, row, seconds / 60, seconds % 60);
    std::fflush(stdout);
    rest(100);
  }
  std::printf("\n");
  music_stop();
  music_remove();
  music_destroy(m);
  remove_sound();  // while the sound driver's module is still loaded, so it frees what it holds
  return kExitOk;
}
