/*
 * Zibrace!: the race game itself. It owns the flow of control and calls the VX toolkit (gui/) and
 * the music engine (music/); neither library calls back into the game.
 *
 * Files, each with its header:
 *   main           Allegro's entry, which runs game_main
 *   lifecycle      game_main as start-up, main menu and shut-down (StartGame, RunGame, ShutdownGame)
 *   gamedata       the game datafile, its checks and the sound effects (declared here, in game.h)
 *   datafile_scan  the check of "zib.dat" before Allegro loads it
 *   settings       "zib.ini"
 *   field          play field, speckled background, target
 *   racer          racer records, driving model, computer driver (knows nothing of scoring)
 *   match          match loop, scoring and scoreboard
 *   menu           title screen and main menu
 *
 * Ownership: the game datafile owns the sprites, font, music modules and samples; the game only
 * borrows them and unloads the datafile at exit. The play field is a sub-bitmap of the toolkit's
 * VX_DoubleBuffer; the field background is the game's own bitmap.
 *
 * Threads: all game code runs on the main thread. The only timer-thread code is inside the
 * libraries (the toolkit tick and the music tick), and the game shares no state with it.
 */
#ifndef GAME_GAME_H
#define GAME_GAME_H

#include <allegro.h>

#include <cstddef>

#define GAME_TITLE "Zibrace!"
#define GAME_VERSION "1.3"
#define GAME_DATA_FILE "zib.dat"
#define GAME_HELP_FILE "zib.txt"
#define GAME_TICK_RATE 30 /* the toolkit tick, per second */

/* What each entry of "zib.dat" holds; entries are used by position only. */
enum GameDataEntry {
  DATA_MENU_BACKGROUND = 0, /* bitmap */
  DATA_RACER1 = 1,          /* bitmap */
  DATA_RACER2 = 2,          /* bitmap */
  DATA_TARGET = 3,          /* bitmap */
  DATA_FONT = 4,            /* font */
  DATA_MATCH_MUSIC = 5,     /* music module */
  DATA_MENU_MUSIC = 6,      /* music module */
  DATA_SOUND_BACK = 7,      /* sample: Esc in the menu */
  DATA_SOUND_MOVE = 8,      /* sample: menu highlight moves */
  DATA_SOUND_SELECT = 9,    /* sample: menu item chosen */
  DATA_SOUND_SCORE = 10,    /* sample: a racer touched the target */
  DATA_ENTRY_COUNT = 11
};

/* The loaded game datafile and the sprites borrowed from it (null until loaded). */
extern DATAFILE *GameData;
extern BITMAP *Racer1Sprite;
extern BITMAP *Racer2Sprite;
extern BITMAP *TargetSprite;

/* Checks that `data` holds entries 0..10 of the right kinds and that the racer and target sprites
 * fit a play field under a screen of screen_w by screen_h with font `f`. Returns 1 when it does;
 * otherwise 0 with a message naming the problem in `message`. */
int CheckGameData(const DATAFILE *data, int screen_w, int screen_h, char *message, size_t size);

/* Loads "zib.dat" (the music engine must be installed first), checks it against the current screen,
 * sets the sprites and Allegro's font. Returns 1, or 0 with the reason in `message` (nothing kept). */
int LoadGameData(const char *path, char *message, size_t size);
void UnloadGameData(void);

/* Plays the sample at datafile entry `entry` once, at SoundVolume, centred, at its own pitch.
 * Does nothing when the entry is not a sample. */
void PlaySound(int entry);

/* 1 when a screen of w by h pixels may be asked of Allegro: both sides 1 to 8192. */
int ScreenSizeAllowed(int w, int h);

/* The program: StartGame, RunGame, ShutdownGame. Returns the process exit status. */
int game_main(void);

/* Start-up in the order the libraries need: Allegro, timer, sound and the music engine, mouse,
 * settings, graphics mode, LoadRaceData, VX_Init, OpenPlayField, keyboard, music volume.
 * Returns 1, or 0 once the player has been told why the game cannot run. */
int StartGame(void);
/* The main menu, until the player chooses exit. */
void RunGame(void);
/* Teardown, the other way round; ends with saving the settings and VX_Shutdown. */
void ShutdownGame(void);

/* The start-up steps after the graphics mode that tests and benchmarks share with StartGame.
 * LoadRaceData: LoadGameData, then each racer gets its sprite. OpenPlayField (after VX_Init and
 * LoadRaceData): the play field for racer 1's sprite and the font, its background filled.
 * Each returns 1, or 0 (LoadRaceData with the reason in `message`). */
int LoadRaceData(const char *path, char *message, size_t size);
int OpenPlayField(void);

#endif
