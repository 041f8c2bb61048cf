// The title screen, the animated menu and the main menu's choices.
#include "game/menu.h"

#include "game/game.h"
#include "game/match.h"
#include "game/racer.h"
#include "game/settings.h"
#include "gui/vx.h"
#include "music/music.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Starts with the grey level at 128 and rising, the glyph 10 pixels wide and growing, and the last
// mouse position at 0, 0.
MenuAnimation MenuAnim = {128, 1, 10, 1, 0, 0};

namespace {

constexpr const char *kWebAddress = "http://zibrace.example.org/";
constexpr const char *kCreditLine = "Game, toolkit and music engine by the Zibrace! team";
constexpr const char *kVersionLine = GAME_TITLE " v" GAME_VERSION;
constexpr int kTextBufferSize = 512;

// An empty menu or an item without text gives "", so text_length and textout_ex always get a
// string.
const char *SelectedText(const Menu *m) {
  return m->count > 0 && m->items[m->selected].text ? m->items[m->selected].text : "";
}

// The menu background stretched to the screen once, not every frame.
BITMAP *scaled_background = nullptr;
BITMAP *scaled_from = nullptr;

// The copy is reused only for the same source bitmap at the current screen size; otherwise the old
// copy is freed and a new one is stretched. Null means no memory, and in that case nothing is
// cached.
BITMAP *ScaledBackground(BITMAP *background) {
  if (scaled_background && scaled_from == background && scaled_background->w == SCREEN_W &&
      scaled_background->h == SCREEN_H)
    return scaled_background;
  ReleaseTitleScreen();
  scaled_background = create_bitmap(SCREEN_W, SCREEN_H);
  if (!scaled_background) return nullptr;
  stretch_blit(background, scaled_background, 0, 0, background->w, background->h, 0, 0, SCREEN_W, SCREEN_H);
  scaled_from = background;
  return scaled_background;
}

// Polls with rest(1) until the key is up, so a key still held does not act again on the screen
// that comes next.
void WaitForKeyRelease(int code) {
  while (key[code]) rest(1);
}

void WaitForButtonRelease(void) {
  while (mouse_b & 1) rest(1);
}

}  // namespace

// Zeroing sets count, selected and widest to 0 and every item pointer to null before the title is
// copied.
void CreateMenu(Menu *m, const char *title) {
  std::memset(m, 0, sizeof *m);
  m->title = VX_CopyText(title);
}

// A full menu or a failed copy drops the item without any notice. An item whose glyph could not be
// loaded is kept and drawn without a glyph. widest sets the width of every item bar.
void AddMenuItem(Menu *m, const char *text, const char *glyph_name) {
  if (m->count >= MENU_MAX_ITEMS) return;
  char *copy = VX_CopyText(text);
  if (!copy) return;
  MenuItem &item = m->items[m->count];
  item.text = copy;
  item.glyph = VX_LoadGlyph(glyph_name);
  m->count++;
  const int width = text_length(font, copy);
  if (width > m->widest) m->widest = width;
}

// Leaves count at 0 and the pointers null, so a second call frees nothing.
void DestroyMenu(Menu *m) {
  for (int i = 0; i < m->count; i++) {
    std::free(m->items[i].text);
    if (m->items[i].glyph) destroy_bitmap(m->items[i].glyph);
    m->items[i].text = nullptr;
    m->items[i].glyph = nullptr;
  }
  m->count = 0;
  std::free(m->title);
  m->title = nullptr;
  m->selected = 0;
}

// The title is cut to 511 characters. Only the version and credit lines at the bottom use
// `colour`; the title and address are always drawn in the highlight colour.
void DrawTitleScreen(BITMAP *background, int colour, const char *format, ...) {
  char title[kTextBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(title, sizeof title, format, args);
  va_end(args);

  BITMAP *b = VX_DoubleBuffer;
  const int w = SCREEN_W;
  const int h = SCREEN_H;
  const int th = text_height(font);
  if (!background)
    clear_to_color(b, 0);
  else if (BITMAP *scaled = ScaledBackground(background))
    blit(scaled, b, 0, 0, 0, 0, w, h);
  else  // no memory for the copy: stretch it every frame instead
    stretch_blit(background, b, 0, 0, background->w, background->h, 0, 0, w, h);
  VX_FillTrans(b, 0, 8, w - 1, th + 8, VX_ColBanner);
  textout_ex(b, font, title, 15, 8, VX_ColHighlight, -1);
  textout_ex(b, font, kWebAddress, w - text_length(font, kWebAddress) - th, 10, VX_ColHighlight, -1);
  textout_ex(b, font, kVersionLine, w - text_length(font, kVersionLine) - 4, h - 2 * th - 2, colour, -1);
  textout_ex(b, font, kCreditLine, w - text_length(font, kCreditLine) - 4, h - th - 2, colour, -1);
}

void ReleaseTitleScreen(void) {
  if (scaled_background) destroy_bitmap(scaled_background);
  scaled_background = nullptr;
  scaled_from = nullptr;
}

// The grey level steps by 2: from 128 it climbs to 254, then falls to 126, where it turns again.
// The glyph grows by 1 until it reaches text_h + 5 and shrinks until it drops below 6; with text_h
// 8, that is 5 to 13.
void AdvanceMenuAnimation(MenuAnimation *a, int text_h) {
  if (a->pulse_rising) {
    a->pulse += 2;
    if (a->pulse >= 254) a->pulse_rising = 0;
  } else {
    a->pulse -= 2;
    if (a->pulse <= 127) a->pulse_rising = 1;
  }
  if (a->glyph_growing) {
    a->glyph_size++;
    if (a->glyph_size >= text_h + 5) a->glyph_growing = 0;
  } else {
    a->glyph_size--;
    if (a->glyph_size < 6) a->glyph_growing = 1;
  }
}

// Returns 1 when the left button is down over the highlighted item in this frame. Rows start at y
// = th + 10 and lie th + 1 apart. Each bar spans x = 15 to th + 17 + widest.
int DrawMenu(Menu *m, BITMAP *background) {
  BITMAP *b = VX_DoubleBuffer;
  const int h = SCREEN_H;
  const int th = text_height(font);
  MenuAnimation *a = &MenuAnim;

  const int mx = mouse_x;
  const int my = mouse_y;
  int moved = mx != a->last_mouse_x || my != a->last_mouse_y;
  if (moved) {
    a->last_mouse_x = mx;
    a->last_mouse_y = my;
  }
  int clicked = 0;

  DrawTitleScreen(background, makecol(a->pulse, a->pulse, a->pulse), "%s", m->title ? m->title : "");

  int y = th + 10;
  const int right = th + 17 + m->widest;
  for (int i = 0; i < m->count; i++) {
    // A mouse that did not move leaves a keyboard choice alone, wherever the pointer rests.
    if (i != m->selected && moved && VX_MouseIn(15, y, right, y + th)) {
      m->selected = i;
      // Clearing moved means that only one row can take the selection in a frame.
      moved = 0;
      PlaySound(DATA_SOUND_MOVE);
    }
    int text_colour, bar_colour;
    if (i == m->selected) {
      text_colour = VX_ColHighlight;
      bar_colour = VX_ColBanner;
      line(b, 1, y, 15, y, VX_ColGreen);
      line(b, 1, y, 1, h - th - 20, VX_ColGreen);
      if (!clicked && (mouse_b & 1) && VX_MouseIn(15, y, right, y + th)) clicked = 1;
    } else {
      text_colour = VX_ColGreen;
      bar_colour = VX_ColDim;
    }
    VX_FillTrans(b, 15, y, right, y + th, bar_colour);
    textout_ex(b, font, m->items[i].text, th + 17, y, text_colour, -1);
    if (m->items[i].glyph) stretch_sprite(b, m->items[i].glyph, 15, y, th, th);
    y += th + 1;
  }

  const char *selected_text = SelectedText(m);
  const int selected_len = text_length(font, selected_text);
  // e is the x of the vertical line that joins the status box at the middle of the selected text,
  // th + 17 + half its length.
  const int e = th + selected_len / 2 + 17;
  hline(b, 1, h - th - 20, e, VX_ColGreen);
  vline(b, e, h - th - 19, h - th - 4, VX_ColGreen);

  AdvanceMenuAnimation(a, th);

  VX_FillTrans(b, 14, h - th - 3, th + selected_len + 18, h - 1, VX_ColDim);
  const int s = a->glyph_size;
  // o centres the pulsing glyph in a th-wide square. With th 8 and s 12, o is -2, so the glyph
  // spills 2 pixels past each side.
  const int o = (th - s) / 2;
  if (m->count > 0 && m->items[m->selected].glyph)
    stretch_sprite(b, m->items[m->selected].glyph, o + 15, h - th + o - 2, s, s);
  textout_ex(b, font, selected_text, th + 17, h - th - 2, makecol(a->pulse, a->pulse, a->pulse), -1);
  return clicked;
}

void WrapMenuSelection(Menu *m) {
  if (m->selected < 0) m->selected = m->count - 1;
  if (m->selected >= m->count) m->selected = 0;
}

// Up and Down move the selection without limits, and the caller wraps it. Enter and Esc wait for
// the key to come up before the menu ends.
int HandleMenuKey(Menu *m, int scancode, int *result) {
  switch (scancode) {
    case KEY_UP:
      PlaySound(DATA_SOUND_MOVE);
      m->selected--;
      return 0;
    case KEY_DOWN:
      PlaySound(DATA_SOUND_MOVE);
      m->selected++;
      return 0;
    case KEY_ENTER:
      PlaySound(DATA_SOUND_SELECT);
      WaitForKeyRelease(KEY_ENTER);
      *result = m->selected;
      return 1;
    case KEY_ESC:
      PlaySound(DATA_SOUND_BACK);
      WaitForKeyRelease(KEY_ESC);
      *result = MENU_ESCAPE;
      return 1;
    default:
      return 0;
  }
}

int RunMenu(Menu *m, BITMAP *background) {
  int result = -1;
  int done = 0;
  while (!done) {
    const int clicked = DrawMenu(m, background);
    vsync();
    VX_Present(POINTER_ARROW, nullptr);
    if (clicked) {
      PlaySound(DATA_SOUND_SELECT);
      WaitForButtonRelease();
      result = m->selected;
      done = 1;
    }
    // A key waiting in the frame of a click still acts: Esc then takes the player back instead.
    if (keypressed() && HandleMenuKey(m, readkey() >> 8, &result)) done = 1;
    // Wrapped even when the menu ends: a key read after a click may have moved the selection,
    // and the next menu frame indexes the items with it.
    WrapMenuSelection(m);
  }
  // Drops any keys still queued, so they do not reach the next screen.
  clear_keybuf();
  return result;
}

void CreateMainMenu(Menu *m) {
  CreateMenu(m, GAME_TITLE);
  AddMenuItem(m, "New Single Player Game", "player");
  AddMenuItem(m, "New 2 Player Game", "multiplayer");
  AddMenuItem(m, "Help", "question");
  AddMenuItem(m, "Exit Game", "exit");
}

void RunMainMenu(void) {
  Menu menu;
  CreateMainMenu(&menu);

  // Entry 0 was checked at load to be a bitmap.
  BITMAP *background = static_cast<BITMAP *>(GameData[DATA_MENU_BACKGROUND].dat);
  for (;;) {
    // After a match nothing is playing, so the menu music starts again; after the help, music that
    // is still playing simply goes on.
    if (!music_is_playing()) music_play(static_cast<ZODED *>(GameData[DATA_MENU_MUSIC].dat), 1);
    // Keys typed on the screen that just ended (driving, scrolling the help, a name) are still
    // queued when that screen is left with the mouse; the menu acts only on its own.
    clear_keybuf();
    const int choice = RunMenu(&menu, background);
    // The next screens need screen-sized bitmaps of their own; the menu makes its copy again.
    if (choice != MENU_ESCAPE) ReleaseTitleScreen();
    // MENU_ESCAPE matches no branch, so Esc redraws the menu and never leaves the game.
    if (choice == MENU_SINGLE_PLAYER) {
      SetupRacer(&Racer1, "Player", 0);
      // The computer racer gets no keys, because SteerRacer returns before reading them for a
      // computer.
      SetupRacer(&Racer2, "Computer", 1);
      SetRacerKeys(&Racer1, Settings.SingleKeys);
      RunMatch();
    } else if (choice == MENU_TWO_PLAYER) {
      SetupRacer(&Racer1, "Player 1", 0);
      SetupRacer(&Racer2, "Player 2", 0);
      SetRacerKeys(&Racer1, Settings.Player1Keys);
      SetRacerKeys(&Racer2, Settings.Player2Keys);
      RunMatch();
    } else if (choice == MENU_HELP) {
      VX_ViewDocument(GAME_HELP_FILE, 1, "%s v%s Documentation", GAME_TITLE, GAME_VERSION);
    } else if (choice == MENU_EXIT) {
      break;
    }
  }
  DestroyMenu(&menu);
  ReleaseTitleScreen();
}
