// The menu record, its animation cycles, keyboard wrap and the mouse rules of a menu frame.
#include "game_env.h"

#include "game/menu.h"
#include "game/settings.h"
#include "sound_recorder.h"

#include <algorithm>
#include <atomic>
#include <string>

using gametest::GameTest;

namespace {

// Each test starts from a freshly built four-item menu, and TearDown frees it and lets go of the
// mouse button, so no state carries over between tests.
class MenuTest : public GameTest {
 protected:
  // The base SetUp runs first, because the menu's glyphs and fonts need the game environment. The
  // items are added in order, so the fourth one, "Exit Game", sits at index MENU_EXIT, as the wrap
  // test checks.
  void SetUp() override {
    GameTest::SetUp();
    CreateMenu(&menu, "Zibrace!");
    AddMenuItem(&menu, "New Single Player Game", "player");
    AddMenuItem(&menu, "New 2 Player Game", "multiplayer");
    AddMenuItem(&menu, "Help", "question");
    AddMenuItem(&menu, "Exit Game", "exit");
  }
  // The menu is destroyed before the base TearDown. Clearing mouse_b keeps a test that ends with
  // the button held from pressing it in the next test.
  void TearDown() override {
    DestroyMenu(&menu);
    mouse_b = 0;
    GameTest::TearDown();
  }
  // Top of item i's bar in a menu frame.
  static int ItemY(int i) { return text_height(font) + 10 + i * (text_height(font) + 1); }
  // This moves the pointer only. DrawMenu treats the pointer as moved when its position differs
  // from MenuAnim.last_mouse_x/y, so tests set those fields themselves to simulate a still
  // pointer.
  void PutMouse(int x, int y) {
    mouse_x = x;
    mouse_y = y;
  }
  Menu menu;
};

// Lets go of mouse button 1 once the count of timer ticks runs out, as a player's finger would.
std::atomic<int> release_in_ticks{0};
// Runs as an Allegro timer callback. fetch_sub returns the previous count, so the button is
// released only on the tick that takes the count from 1 to 0; later ticks push the count below
// zero and do nothing. The count is atomic because the callback runs outside the test's thread.
void ReleaseButtonLater() {
  if (release_in_ticks.fetch_sub(1) == 1) mouse_b = 0;
}

}  // namespace

// After 40 more adds the count stops at MENU_MAX_ITEMS. Index 30 holds "item 26" (4 + 26), so the
// adds past the limit were dropped and nothing was overwritten. The name buffer is rewritten on
// every add, so the text kept at index 30 shows that each item holds its own copy.
TEST_F(MenuTest, HoldsCopiesTheWidestTextAndAtMost31Items) {
  EXPECT_EQ(4, menu.count);
  EXPECT_EQ(text_length(font, "New Single Player Game"), menu.widest);
  EXPECT_STREQ("Zibrace!", menu.title);
  for (int i = 0; i < 4; i++) ASSERT_NE(nullptr, menu.items[i].glyph);
  std::string name;
  for (int i = 0; i < 40; i++) {
    name = "item " + std::to_string(i);
    AddMenuItem(&menu, name.c_str(), "player");
  }
  EXPECT_EQ(MENU_MAX_ITEMS, menu.count);
  EXPECT_STREQ("item 26", menu.items[30].text);
}

// HandleMenuKey only moves the selection; it returns to the valid range of 0 to 3 after
// WrapMenuSelection, which is why the wrap is checked after each call to it.
TEST_F(MenuTest, UpOnTheFirstItemWrapsToExitAndDownOnExitToTheFirst) {
  int result = -1;
  menu.selected = 0;
  EXPECT_EQ(0, HandleMenuKey(&menu, KEY_UP, &result));
  WrapMenuSelection(&menu);
  EXPECT_EQ(MENU_EXIT, menu.selected);
  EXPECT_STREQ("Exit Game", menu.items[menu.selected].text);
  EXPECT_EQ(0, HandleMenuKey(&menu, KEY_DOWN, &result));
  WrapMenuSelection(&menu);
  EXPECT_EQ(0, menu.selected);
  // A key with no meaning returns 0 and leaves result at -1.
  EXPECT_EQ(0, HandleMenuKey(&menu, KEY_A, &result));
  EXPECT_EQ(-1, result);
}

// Enter returns 1 with the selected index as the result; Esc returns 1 with MENU_ESCAPE whatever
// the selection is.
TEST_F(MenuTest, EnterChoosesTheSelectionAndEscGivesMinus2) {
  int result = -1;
  menu.selected = MENU_HELP;
  EXPECT_EQ(1, HandleMenuKey(&menu, KEY_ENTER, &result));
  EXPECT_EQ(MENU_HELP, result);
  EXPECT_EQ(1, HandleMenuKey(&menu, KEY_ESC, &result));
  EXPECT_EQ(MENU_ESCAPE, result);
}

// The pulse moves by 2 per advance and turns at 254 and 126. Starting at 128 it reaches 254 after
// 63 steps (128 + 2 * 63), falls to 126 after 64 more (254 - 2 * 64), then rises 64 steps to 254
// again.
TEST(MenuAnimation, PulseSwingsBetween126And254And64FramesEachWay) {
  MenuAnimation a = {128, 1, 10, 1, 0, 0};
  const int th = 8;
  int low = 1000, high = 0, small = 1000, big = 0;
  std::vector<int> pulse;
  for (int i = 0; i < 1000; i++) {
    AdvanceMenuAnimation(&a, th);
    pulse.push_back(a.pulse);
    low = std::min(low, a.pulse);
    high = std::max(high, a.pulse);
    small = std::min(small, a.glyph_size);
    big = std::max(big, a.glyph_size);
  }
  EXPECT_EQ(126, low);
  EXPECT_EQ(254, high);
  EXPECT_EQ(5, small);
  EXPECT_EQ(th + 5, big);
  EXPECT_EQ(130, pulse[0]);
  EXPECT_EQ(254, pulse[62]);   // 63 steps up from 128
  // The direction flips on the advance after 254 is reached, so 254 is followed by 252.
  EXPECT_EQ(252, pulse[63]);
  EXPECT_EQ(126, pulse[126]);  // 64 steps down
  EXPECT_EQ(128, pulse[127]);
  EXPECT_EQ(254, pulse[190]);  // then 64 steps up, and so on
}

// The glyph size moves by 1 per advance between 5 and text height plus 5. With a height of 8, it
// goes 10 to 13 in three advances, down to 5 by the eleventh, then back up.
TEST(MenuAnimation, GlyphGrowsToTextHeightPlus5AndShrinksTo5) {
  MenuAnimation a = {128, 1, 10, 1, 0, 0};
  std::vector<int> sizes;
  for (int i = 0; i < 20; i++) {
    AdvanceMenuAnimation(&a, 8);
    sizes.push_back(a.glyph_size);
  }
  EXPECT_EQ((std::vector<int>{11, 12, 13, 12, 11, 10, 9, 8, 7, 6, 5, 6, 7, 8, 9, 10, 11, 12, 13, 12}), sizes);
}

// A pointer that has not moved does not override the keyboard choice, even while it rests over
// another item. A one-pixel move selects the item under the pointer, and DrawMenu still returns 0
// because nothing was chosen.
TEST_F(MenuTest, StillMouseOverAnotherItemKeepsTheKeyboardChoice) {
  PutMouse(30, ItemY(2) + 2);
  MenuAnim.last_mouse_x = 30;
  MenuAnim.last_mouse_y = ItemY(2) + 2;
  menu.selected = 0;
  EXPECT_EQ(0, DrawMenu(&menu, nullptr));
  EXPECT_EQ(0, menu.selected);
  PutMouse(31, ItemY(2) + 2);  // now it moves
  EXPECT_EQ(0, DrawMenu(&menu, nullptr));
  EXPECT_EQ(2, menu.selected);
}

// A held button over a different item does nothing while the pointer is still. Once the pointer
// moves onto the item, DrawMenu selects it and returns 1. A press far below every bar returns 0.
TEST_F(MenuTest, ClickOnAnotherItemActsOnlyWhenTheMouseMovedThatFrame) {
  menu.selected = 0;
  PutMouse(40, ItemY(1) + 3);
  MenuAnim.last_mouse_x = 40;
  MenuAnim.last_mouse_y = ItemY(1) + 3;
  mouse_b = 1;
  EXPECT_EQ(0, DrawMenu(&menu, nullptr));
  EXPECT_EQ(0, menu.selected);
  PutMouse(41, ItemY(1) + 3);
  EXPECT_EQ(1, DrawMenu(&menu, nullptr));
  EXPECT_EQ(1, menu.selected);
  PutMouse(41, ItemY(3) + 50 * text_height(font));  // pressed outside every item
  EXPECT_EQ(0, DrawMenu(&menu, nullptr));
}

// The pointer is parked away from the bars, so the selection set by the keyboard stays on Exit.
// The status text is drawn in the current gray of the pulse, and more than 20 pixels of exactly
// that gray must appear in its box.
TEST_F(MenuTest, FrameDrawsTheSelectedBarInBannerBlueAndTheStatusText) {
  menu.selected = MENU_EXIT;
  PutMouse(700, 500);
  DrawMenu(&menu, nullptr);
  const int th = text_height(font);
  // The green connector line down the left side and the status box at the bottom.
  EXPECT_EQ(VX_ColGreen, getpixel(VX_DoubleBuffer, 1, ItemY(3) + 1));
  EXPECT_EQ(VX_ColGreen, getpixel(VX_DoubleBuffer, 1, SCREEN_H - th - 21));
  const int e = th + text_length(font, "Exit Game") / 2 + 17;
  EXPECT_EQ(VX_ColGreen, getpixel(VX_DoubleBuffer, e, SCREEN_H - th - 10));
  // An unselected bar is a dim translucent strip; the selected one is bluish.
  const int sel = getpixel(VX_DoubleBuffer, 15 + th + 2 + menu.widest, ItemY(3) + 1);
  EXPECT_GT(getb(sel), getr(sel));
  int pulse_pixels = 0;
  const int pulse = makecol(MenuAnim.pulse, MenuAnim.pulse, MenuAnim.pulse);
  for (int x = th + 17; x < th + 17 + text_length(font, "Exit Game"); x++)
    for (int y = SCREEN_H - th - 2; y < SCREEN_H - 2; y++) pulse_pixels += getpixel(VX_DoubleBuffer, x, y) == pulse;
  EXPECT_GT(pulse_pixels, 20);
}

// A 20-pixel-wide source stretched to 800 pixels maps columns 0 to 9 onto x 0 to 399. Switching to
// the second bitmap must replace the kept copy, and a null background leaves the screen black
// (pixel value 0).
TEST_F(MenuTest, TitleScreenStretchesTheBackgroundAndFollowsAChangeOfBackground) {
  // Left half red, right half blue: stretched over 800 pixels, the halves meet at x 400.
  BITMAP *first = create_bitmap(20, 10);
  rectfill(first, 0, 0, 9, 9, makecol(255, 0, 0));
  rectfill(first, 10, 0, 19, 9, makecol(0, 0, 255));
  BITMAP *second = create_bitmap(20, 10);
  clear_to_color(second, makecol(0, 128, 0));
  const int y = SCREEN_H / 2;
  for (int pass = 0; pass < 2; pass++) {  // the second pass draws from the kept copy
    DrawTitleScreen(first, VX_ColGreen, "%s", "T");
    EXPECT_EQ(makecol(255, 0, 0), getpixel(VX_DoubleBuffer, 399, y));
    EXPECT_EQ(makecol(0, 0, 255), getpixel(VX_DoubleBuffer, 400, y));
  }
  DrawTitleScreen(second, VX_ColGreen, "%s", "T");
  EXPECT_EQ(makecol(0, 128, 0), getpixel(VX_DoubleBuffer, 399, y));
  DrawTitleScreen(nullptr, VX_ColGreen, "%s", "T");
  EXPECT_EQ(0, getpixel(VX_DoubleBuffer, 399, y));
  // The kept copy is released before the test destroys its own bitmaps.
  ReleaseTitleScreen();
  destroy_bitmap(first);
  destroy_bitmap(second);
}

// In each case the first frame sees a still pointer over item 0, which is already selected, with
// the button down, while a key waits in the buffer. The cases check that the waiting key is still
// read: Esc turns the result into MENU_ESCAPE, Up wraps the selection to MENU_EXIT, and A changes
// nothing. In every case the buffer ends empty.
TEST_F(MenuTest, KeyWaitingInTheFrameOfAClickStillActsAndTheSelectionStaysInRange) {
  struct Case {
    int scancode, result, selected;
  } cases[] = {
      {KEY_ESC, MENU_ESCAPE, 0},  // Esc read after the click takes the player back instead
      {KEY_UP, 0, MENU_EXIT},     // the click chose item 0; Up then wraps to the last item
      {KEY_A, 0, 0},
  };
  ASSERT_EQ(0, install_keyboard());  // readkey reads nothing without a keyboard driver
  // A period of 10 ms, so 15 ticks are about 150 ms.
  ASSERT_EQ(0, install_int(ReleaseButtonLater, 10));
  for (const Case &c : cases) {
    menu.selected = 0;
    PutMouse(40, ItemY(0) + 3);
    MenuAnim.last_mouse_x = 40;
    MenuAnim.last_mouse_y = ItemY(0) + 3;
    clear_keybuf();
    // Allegro's keyboard buffer keeps the scancode in the high byte, and an ASCII code of 0 here.
    simulate_keypress(c.scancode << 8);
    ASSERT_TRUE(keypressed());
    release_in_ticks = 15;  // 150 ms: the first frame sees the button down long before
    mouse_b = 1;
    EXPECT_EQ(c.result, RunMenu(&menu, nullptr)) << "key " << c.scancode;
    EXPECT_EQ(c.selected, menu.selected) << "key " << c.scancode;
    EXPECT_FALSE(keypressed());
  }
  // The timer is removed before the keyboard, so no callback can change mouse_b after the loop.
  remove_int(ReleaseButtonLater);
  remove_keyboard();
}

namespace {

// Menu frames with every sample of the datafile recorded instead of played.
class MenuSoundTest : public MenuTest {
 protected:
  // A volume of 77 makes every recorded line differ from one played at any other volume. The old
  // value is restored in TearDown, so later tests see the original setting.
  void SetUp() override {
    MenuTest::SetUp();
    saved_volume = Settings.SoundVolume;
    Settings.SoundVolume = 77;
  }
  void TearDown() override {
    Settings.SoundVolume = saved_volume;
    MenuTest::TearDown();
  }
  // Builds the lines expected for these entries at volume 77, in the format of SoundLine.
  static std::vector<std::string> Sounds(std::initializer_list<int> entries) {
    std::vector<std::string> lines;
    for (int e : entries) lines.push_back(gametest::SoundLine(e, 77));
    return lines;
  }
  // Built before SetUp and destroyed after TearDown, so GameData holds the fake samples for the
  // whole test.
  gametest::FakeSoundData sounds;
  int saved_volume = 0;
};

}  // namespace

// The selection starts at 1, so both Up and Down stay inside the menu. Each key plays exactly one
// sample, and an unhandled key plays none.
TEST_F(MenuSoundTest, KeysPlayMoveChooseAndBackSounds) {
  struct Case {
    int scancode;
    std::vector<std::string> played;
  } cases[] = {
      {KEY_UP, Sounds({DATA_SOUND_MOVE})},
      {KEY_DOWN, Sounds({DATA_SOUND_MOVE})},
      {KEY_ENTER, Sounds({DATA_SOUND_SELECT})},
      {KEY_ESC, Sounds({DATA_SOUND_BACK})},
      {KEY_A, {}},
  };
  for (const Case &c : cases) {
    gametest::PlayedSounds().clear();
    int result = -1;
    menu.selected = 1;
    HandleMenuKey(&menu, c.scancode, &result);
    EXPECT_EQ(c.played, gametest::PlayedSounds()) << "key " << c.scancode;
  }
}

// last_mouse is set to (0, 0), so the first frame counts as a move. Only that move changes the
// highlighted item. A still frame, a move inside the same item and a move off every item play
// nothing.
TEST_F(MenuSoundTest, HoverPlaysTheMoveSoundOnlyWhenTheHighlightMoves) {
  menu.selected = 0;
  MenuAnim.last_mouse_x = MenuAnim.last_mouse_y = 0;
  PutMouse(40, ItemY(2) + 3);  // moved onto item 2
  DrawMenu(&menu, nullptr);
  EXPECT_EQ(2, menu.selected);
  EXPECT_EQ(Sounds({DATA_SOUND_MOVE}), gametest::PlayedSounds());
  gametest::PlayedSounds().clear();
  DrawMenu(&menu, nullptr);     // still
  PutMouse(60, ItemY(2) + 4);   // moved, but within the highlighted item
  DrawMenu(&menu, nullptr);
  PutMouse(700, 500);           // moved off every item
  DrawMenu(&menu, nullptr);
  EXPECT_EQ(std::vector<std::string>{}, gametest::PlayedSounds());
}

// A click on the item that is already highlighted acts even though the pointer is still: RunMenu
// returns that item's index, 1, and plays the select sound once.
TEST_F(MenuSoundTest, ClickOnTheHighlightedItemPlaysTheChooseSound) {
  ASSERT_EQ(0, install_keyboard());
  ASSERT_EQ(0, install_int(ReleaseButtonLater, 10));
  clear_keybuf();
  menu.selected = 1;
  PutMouse(40, ItemY(1) + 3);
  MenuAnim.last_mouse_x = 40;
  MenuAnim.last_mouse_y = ItemY(1) + 3;
  release_in_ticks = 15;
  mouse_b = 1;
  EXPECT_EQ(1, RunMenu(&menu, nullptr));
  EXPECT_EQ(Sounds({DATA_SOUND_SELECT}), gametest::PlayedSounds());
  remove_int(ReleaseButtonLater);
  remove_keyboard();
}
