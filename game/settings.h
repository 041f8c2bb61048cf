/*
 * The player's settings, read from "zib.ini" once at start-up and written back at a normal exit.
 * Nothing changes them while the game runs.
 */
#ifndef GAME_SETTINGS_H
#define GAME_SETTINGS_H

#define SETTINGS_FILE "zib.ini"

/* Index of each control key inside the key rows. */
enum { KEY_ROW_UP, KEY_ROW_DOWN, KEY_ROW_LEFT, KEY_ROW_RIGHT, KEY_ROW_COUNT };

typedef struct GameSettings {
  int ScreenWidth;
  int ScreenHeight;
  int bpp;
  int window;
  int SoundVolume;
  int MusicVolume;
  int SingleKeys[KEY_ROW_COUNT];
  int Player1Keys[KEY_ROW_COUNT];
  int Player2Keys[KEY_ROW_COUNT];
} GameSettings;

extern GameSettings Settings;

/* Fills Settings from "zib.ini"; missing keys take their defaults. A key code outside Allegro's
 * scan-code range (1 .. KEY_MAX - 1) is replaced by that key's default, so it is safe as an index. */
void LoadSettings(void);

/* Writes every setting back to "zib.ini", keeping any other sections and keys in the file. Returns 1
 * when the file holds them afterwards; otherwise 0, after one line on stderr naming the file and
 * the reason. */
int SaveSettings(void);

#endif
