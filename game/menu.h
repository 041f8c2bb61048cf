/*
 * The title screen and the animated main menu between matches: a vertical list of items with
 * glyphs, driven by mouse or keyboard, with a pulsing status box for the highlighted item.
 * A Menu owns copies of its texts and its glyphs. The animation state is program-wide and kept
 * between menu runs, so the pulse goes on where it stopped when a match or the help returns.
 */
#ifndef GAME_MENU_H
#define GAME_MENU_H

#include <allegro.h>

#define MENU_MAX_ITEMS 31
#define MENU_ESCAPE (-2) /* RunMenu's result for Esc */

typedef struct MenuItem {
  char *text;    /* owned copy */
  BITMAP *glyph; /* owned 18 by 18 glyph, or null */
} MenuItem;

typedef struct Menu {
  int count;
  int selected;
  MenuItem items[MENU_MAX_ITEMS];
  char *title; /* owned copy */
  int widest;  /* largest text_length of the item texts */
} Menu;

typedef struct MenuAnimation {
  int pulse;         /* grey level of the status text, 126..254 */
  int pulse_rising;
  int glyph_size;    /* side of the pulsing glyph, 5..text height + 5 */
  int glyph_growing;
  int last_mouse_x;  /* mouse position seen by the previous frame */
  int last_mouse_y;
} MenuAnimation;

extern MenuAnimation MenuAnim;

/* Main menu item indexes. */
enum { MENU_SINGLE_PLAYER, MENU_TWO_PLAYER, MENU_HELP, MENU_EXIT };

void CreateMenu(Menu *m, const char *title);
void AddMenuItem(Menu *m, const char *text, const char *glyph_name);
void DestroyMenu(Menu *m);
void DrawTitleScreen(BITMAP *background, int colour, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
/* Frees the title screen's screen-sized copy of the background (made on first use). */
void ReleaseTitleScreen(void);
int DrawMenu(Menu *m, BITMAP *background);
int RunMenu(Menu *m, BITMAP *background);
/* The main menu's four items, "New Single Player Game" to "Exit Game", on a new menu. */
void CreateMainMenu(Menu *m);
void RunMainMenu(void);

/* One step of the pulse and glyph-size animations for a font `text_h` pixels high. */
void AdvanceMenuAnimation(MenuAnimation *a, int text_h);
/* Acts on one key read in the menu: moves the selection or ends the menu (result in *result).
 * Returns 1 when the menu is done. */
int HandleMenuKey(Menu *m, int scancode, int *result);
/* Brings the selection back into 0..count-1 by wrapping round. */
void WrapMenuSelection(Menu *m);

#endif
