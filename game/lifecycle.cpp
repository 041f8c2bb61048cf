// The program's three phases, in the order they happen: start-up, the main menu, shut-down.
// game_main runs them; the start-up steps after the graphics mode are shared with the tests and
// benchmarks, so that they set the game up exactly as the program does.
#include "game/field.h"
#include "game/game.h"
#include "game/menu.h"
#include "game/racer.h"
#include "game/settings.h"
#include "gui/vx.h"
#include "music/music.h"

#include <allegro.h>

#include <cstdio>

namespace {

constexpr int kMaxVoices = 32;

// A start-up failure once the graphics mode is set: close the mode so that the message is shown
// on the desktop, then tell the player.
int FailAfterVideo(const char *message) {
  set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  allegro_message("%s", message);
  return 0;
}

// The sound voices: as many as the driver offers, up to kMaxVoices; the music engine gets half.
// A missing sound card is only a warning. Returns 0 when the engine cannot take its voices.
int StartSound(void) {
  int voices = detect_digi_driver(DIGI_AUTODETECT);
  if (voices > kMaxVoices) voices = kMaxVoices;
  reserve_voices(voices, -1);
  if (install_sound(DIGI_AUTODETECT, MIDI_NONE, "") != 0)
    allegro_message("Warning: Unable to initialise sound card");
  // The engine registers the datafile type of the music entries, so it comes before "zib.dat".
  if (music_install(voices / 2) < 0) {
    allegro_message("Unable to allocate module voices");
    return 0;
  }
  return 1;
}

// The graphics mode from the settings. Sizes outside 1..8192 are refused before Allegro sees them:
// some drivers take a size of 0 or less as "any", and the X11 driver ends the process on a window
// wider than X can draw.
int StartScreen(void) {
  set_color_depth(Settings.bpp);
  const int mode = Settings.window ? GFX_AUTODETECT_WINDOWED : GFX_AUTODETECT;
  if (!ScreenSizeAllowed(Settings.ScreenWidth, Settings.ScreenHeight) ||
      set_gfx_mode(mode, Settings.ScreenWidth, Settings.ScreenHeight, 0, 0) < 0) {
    // The two spaces after the full stop are the message's own; kept on purpose.
    allegro_message("Unable to set video mode: %d by %d.  Please check zib.ini", Settings.ScreenWidth,
                    Settings.ScreenHeight);
    return 0;
  }
  return 1;
}

}  // namespace

int LoadRaceData(const char *path, char *message, size_t size) {
  if (!LoadGameData(path, message, size)) return 0;
  Racer1.sprite = Racer1Sprite;
  Racer2.sprite = Racer2Sprite;
  return 1;
}

int OpenPlayField(void) {
  if (!CreatePlayField(VX_DoubleBuffer, Racer1Sprite->h, text_height(font))) return 0;
  FillFieldBackground();
  return 1;
}

int StartGame(void) {
  // install_allegro with the version check for the headers this game was built with.
  allegro_init();
  install_timer();
  if (!StartSound()) return 0;
  if (install_mouse() < 2) {
    allegro_message("A suitable mouse was not detected");
    return 0;
  }

  LoadSettings();
  if (!StartScreen()) return 0;

  char problem[512];
  if (!LoadRaceData(GAME_DATA_FILE, problem, sizeof problem)) return FailAfterVideo(problem);
  // VX_Init shows its own message when it fails.
  if (!VX_Init(GAME_TICK_RATE)) {
    UnloadGameData();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    return 0;
  }
  if (!OpenPlayField()) {
    // The size is read before text mode, which sets the screen's size to 0 by 0.
    std::snprintf(problem, sizeof problem, "Unable to create the play field bitmaps (%d by %d)", SCREEN_W,
                  SCREEN_H);
    UnloadGameData();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("%s", problem);
    VX_Shutdown();
    return 0;
  }

  install_keyboard();
  set_keyboard_rate(900, 50);
  music_set_volume(Settings.MusicVolume);
  return 1;
}

void RunGame(void) { RunMainMenu(); }

void ShutdownGame(void) {
  remove_keyboard();
  DestroyPlayField();
  if (music_is_playing()) music_stop();
  remove_sound();
  music_remove();
  UnloadGameData();
  SaveSettings();
  set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  VX_Shutdown();
}

int game_main(void) {
  if (!StartGame()) return 1;
  RunGame();
  ShutdownGame();
  return 0;
}
