// Start-up and teardown of the whole program, in the order the libraries need, and Allegro's entry.
#include "game/field.h"
#include "game/game.h"
#include "game/menu.h"
#include "game/racer.h"
#include "game/settings.h"
#include "gui/vx.h"
#include "music/music.h"

#include <allegro.h>

#include <cstdlib>

namespace {

constexpr int kMaxVoices = 32;
constexpr int kTickRate = 30;

// A start-up failure after the graphics mode was set: close the mode so that the message is shown
// on the desktop, then tell the player.
int FailAfterVideo(const char *message) {
  set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  allegro_message("%s", message);
  return 1;
}

}  // namespace

int game_main(void) {
  // install_allegro with the version check for the headers this game was built with.
  allegro_init();
  install_timer();

  int voices = detect_digi_driver(DIGI_AUTODETECT);
  if (voices > kMaxVoices) voices = kMaxVoices;
  reserve_voices(voices, -1);
  if (install_sound(DIGI_AUTODETECT, MIDI_NONE, "") != 0)
    allegro_message("Warning: Unable to initialise sound card");
  // The engine registers the datafile type of the music entries, so it comes before "zib.dat".
  if (music_install(voices / 2) < 0) {
    allegro_message("Unable to allocate module voices");
    std::exit(1);
  }
  if (install_mouse() < 2) {
    allegro_message("A suitable mouse was not detected");
    return 1;
  }

  LoadSettings();
  set_color_depth(Settings.bpp);
  const int mode = Settings.window ? GFX_AUTODETECT_WINDOWED : GFX_AUTODETECT;
  // Sizes outside 1..8192 are refused before Allegro sees them: some drivers take a size of 0 or
  // less as "any", and the X11 driver ends the process on a window wider than X can draw.
  if (!ScreenSizeAllowed(Settings.ScreenWidth, Settings.ScreenHeight) ||
      set_gfx_mode(mode, Settings.ScreenWidth, Settings.ScreenHeight, 0, 0) < 0) {
    allegro_message("Unable to set video mode: %d by %d.  Please check zib.ini", Settings.ScreenWidth,
                    Settings.ScreenHeight);
    return 1;
  }

  char problem[512];
  if (!LoadGameData(GAME_DATA_FILE, problem, sizeof problem)) return FailAfterVideo(problem);
  Racer1.sprite = Racer1Sprite;
  Racer2.sprite = Racer2Sprite;

  // VX_Init shows its own message when it fails.
  if (!VX_Init(kTickRate)) {
    UnloadGameData();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    return 1;
  }
  if (!CreatePlayField(VX_DoubleBuffer, Racer1Sprite->h, text_height(font))) {
    UnloadGameData();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("Unable to create the play field bitmaps (%d by %d)", SCREEN_W, SCREEN_H);
    VX_Shutdown();
    return 1;
  }
  FillFieldBackground();

  install_keyboard();
  set_keyboard_rate(900, 50);
  music_set_volume(Settings.MusicVolume);

  RunMainMenu();

  remove_keyboard();
  DestroyPlayField();
  if (music_is_playing()) music_stop();
  remove_sound();
  music_remove();
  UnloadGameData();
  SaveSettings();
  set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  VX_Shutdown();
  return 0;
}

int main(void) { return game_main(); }
END_OF_MAIN()
