// The edit field and the focus table: string edits, keys read from Allegro's key buffer, focus
// moves, and the view gliding toward the cursor.
#include "widget_env.h"

#include "gui/timer_internal.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using wt::Pointer;

constexpr int Key(int scancode, int ascii = 0) { return (scancode << 8) | ascii; }

class EditFieldTest : public wt::WidgetTest {
 protected:
  void Make(VX_EditField *f, const char *initial, int max_length, int x = 100, int y = 100, int width = -1) {
    std::strcpy(buffers[used], initial);
    VX_CreateEditField(f, buffers[used++], "Name", x, y, width, max_length);
  }
  // One frame with a key waiting in Allegro's buffer.
  void Press(VX_EditField *f, int k) {
    simulate_keypress(k);
    VX_DoEditField(f);
  }
  char buffers[4][300] = {};
  int used = 0;
};

TEST_F(EditFieldTest, FocusIdsAreTheLowestFreeSlotAndZeroWhenFull) {
  EXPECT_EQ(0, VX_AllocFocusId());
  EXPECT_EQ(1, VX_AllocFocusId());
  EXPECT_EQ(2, VX_AllocFocusId());
  VX_ReleaseFocusId(1);
  EXPECT_EQ(1, VX_AllocFocusId());
  for (int id = 3; id < 256; id++) ASSERT_EQ(id, VX_AllocFocusId());
  EXPECT_EQ(0, VX_AllocFocusId()) << "a full table hands out 0";
  VX_ReleaseFocusId(7);
  EXPECT_EQ(7, VX_AllocFocusId());
  VX_ReleaseFocusId(300);  // out of range: ignored
}

TEST_F(EditFieldTest, FocusNextSearchesUpwardAndWrapsAround) {
  struct {
    std::initializer_list<int> taken;
    int current, want;
  } cases[] = {
      {{2, 5, 9}, 5, 9}, {{2, 5, 9}, 9, 2}, {{2, 5, 9}, 2, 5}, {{5}, 5, 5},
      {{5}, 3, 5},       {{0, 255}, 255, 0}, {{}, 4, 4},
  };
  for (const auto &c : cases) {
    std::memset(VX_FocusSlots, 0, sizeof VX_FocusSlots);
    for (int id : c.taken) VX_FocusSlots[id] = 1;
    VX_CurrentFocus = static_cast<unsigned char>(c.current);
    VX_FocusNext();
    EXPECT_EQ(c.want, VX_CurrentFocus) << "from " << c.current;
  }
}

TEST_F(EditFieldTest, InsertAndDeleteChar) {
  struct {
    const char *before;
    char c;  // 0: delete
    int pos;
    const char *after;
  } cases[] = {
      {"abc", 'X', 0, "Xabc"}, {"abc", 'X', 3, "abcX"}, {"", 'a', 0, "a"},   {"abc", 'X', 9, "abcX"},
      {"abc", 0, 0, "bc"},     {"abc", 0, 2, "ab"},     {"abc", 0, 3, "abc"}, {"", 0, 0, ""},
      {"abc", 0, -1, "abc"},
  };
  for (const auto &c : cases) {
    char s[16];
    std::strcpy(s, c.before);
    if (c.c)
      VX_InsertChar(s, c.c, c.pos);
    else
      VX_DeleteChar(s, c.pos);
    EXPECT_STREQ(c.after, s) << c.before << " " << c.pos;
  }
}

TEST_F(EditFieldTest, KeysEditTheCallersBufferAtTheCursor) {
  VX_EditField f;
  Make(&f, "Player 1", 24);
  EXPECT_EQ(8, f.cursor);
  Press(&f, Key(KEY_X, 'X'));
  EXPECT_STREQ("Player 1X", f.text);
  Press(&f, Key(KEY_LEFT));
  Press(&f, Key(KEY_LEFT));
  Press(&f, Key(KEY_BACKSPACE, 8));
  EXPECT_STREQ("Player1X", f.text);
  EXPECT_EQ(6, f.cursor);
  for (int k : {KEY_DEL, KEY_HOME, KEY_END, KEY_INSERT}) Press(&f, Key(k));
  EXPECT_STREQ("Player1X", f.text);
  EXPECT_EQ(6, f.cursor);
  for (int i = 0; i < 5; i++) Press(&f, Key(KEY_RIGHT));
  EXPECT_EQ(8, f.cursor) << "Right stops at the end";
  for (int i = 0; i < 10; i++) Press(&f, Key(KEY_LEFT));
  EXPECT_EQ(0, f.cursor);
  Press(&f, Key(KEY_BACKSPACE, 8));
  EXPECT_STREQ("Player1X", f.text) << "Backspace at the start changes nothing";
  Press(&f, Key(KEY_Q, 'q'));
  EXPECT_STREQ("qPlayer1X", f.text);
  EXPECT_FALSE(keypressed());
  VX_DestroyEditField(&f);
  EXPECT_EQ(nullptr, f.text);
  EXPECT_EQ(0, VX_FocusSlots[0]);
}

TEST_F(EditFieldTest, OneKeyPerFrameAndFullTextTakesNoMore) {
  VX_EditField f;
  Make(&f, "ab", 3);
  simulate_keypress(Key(KEY_C, 'c'));
  simulate_keypress(Key(KEY_D, 'd'));
  VX_DoEditField(&f);
  EXPECT_STREQ("abc", f.text);
  EXPECT_TRUE(keypressed());
  VX_DoEditField(&f);
  EXPECT_STREQ("abc", f.text) << "max length reached";
  EXPECT_FALSE(keypressed());
  VX_DestroyEditField(&f);
}

TEST_F(EditFieldTest, EnterEscapeAndFunctionKeysAreLeftForTheOwner) {
  VX_EditField f;
  Make(&f, "abc", 24);
  for (int k : {Key(KEY_ENTER, 13), Key(KEY_ESC, 27), Key(KEY_F1), Key(KEY_UP), Key(KEY_DOWN)}) {
    Press(&f, k);
    EXPECT_STREQ("abc", f.text);
    ASSERT_TRUE(keypressed());
    EXPECT_EQ(k, readkey());
  }
  VX_DestroyEditField(&f);
}

TEST_F(EditFieldTest, TabAndClickMoveTheFocus) {
  VX_EditField a, b;
  Make(&a, "a", 10, 100, 100);
  Make(&b, "b", 10, 100, 200);
  ASSERT_EQ(0, a.focus_id);
  ASSERT_EQ(1, b.focus_id);
  EXPECT_EQ(0, VX_CurrentFocus) << "the first field starts focused";
  Press(&b, Key(KEY_Z, 'z'));
  EXPECT_STREQ("b", b.text) << "an unfocused field ignores keys";
  clear_keybuf();
  Press(&a, Key(KEY_TAB, 9));
  EXPECT_EQ(1, VX_CurrentFocus);
  Press(&b, Key(KEY_TAB, 9));
  EXPECT_EQ(0, VX_CurrentFocus) << "from the highest back to the lowest";
  Pointer(110, 205, 1);
  VX_DoEditField(&b);
  EXPECT_EQ(1, VX_CurrentFocus);
  VX_DestroyEditField(&a);
  VX_DestroyEditField(&b);
}

TEST_F(EditFieldTest, ReadOnlyFieldShowsGreyIgnoresKeysButTakesFocusOnClick) {
  VX_EditField other, f;
  Make(&other, "", 10, 100, 50);
  Make(&f, "WWWW", 10, 100, 100);
  f.read_only = 1;
  Pointer(105, 105, 1);
  Press(&f, Key(KEY_A, 'a'));
  EXPECT_EQ(f.focus_id, VX_CurrentFocus);
  EXPECT_STREQ("WWWW", f.text);
  EXPECT_TRUE(keypressed()) << "the key is not taken";
  int grey = 0, black = 0;
  for (int y = 101; y < 101 + 8; y++)
    for (int x = 101; x < 101 + 32; x++) {
      grey += wt::Pixel(x, y) == wt::Rgb(128, 128, 128);
      black += wt::Pixel(x, y) == 0;
    }
  EXPECT_GT(grey, 20);
  EXPECT_EQ(0, black);
  VX_DestroyEditField(&other);
  VX_DestroyEditField(&f);
}

TEST_F(EditFieldTest, ViewGlidesOneCharacterPerFrameTowardTheCursor) {
  VX_EditField f;
  Make(&f, "abcdefghijklmnop", 20, 100, 100, 40);  // 16 characters of 8 pixels in a 40-pixel box
  for (int frame = 1; frame <= 11; frame++) {
    VX_DoEditField(&f);
    EXPECT_EQ(frame, f.scroll);
  }
  VX_DoEditField(&f);
  EXPECT_EQ(11, f.scroll) << "cursor in view: 5 characters = 40 pixels";
  for (int i = 0; i < 16; i++) Press(&f, Key(KEY_LEFT));
  EXPECT_EQ(0, f.cursor);
  // Each Left frame saw the cursor ahead of the view only once it passed scroll; now it glides back.
  const int before = f.scroll;
  ASSERT_GT(before, 0);
  VX_DoEditField(&f);
  EXPECT_EQ(before - 1, f.scroll);
  while (f.scroll > 0) VX_DoEditField(&f);
  VX_DestroyEditField(&f);
}

TEST_F(EditFieldTest, GeometryAndShortenedNearTheRightEdge) {
  VX_EditField f, g;
  Make(&f, "x", 24, 100, 100);
  EXPECT_EQ(200, f.width) << "25 digits of 8 pixels";
  EXPECT_EQ(10, f.height);
  Make(&g, "x", 24, 500, 100);
  EXPECT_EQ(120, g.width) << "ends 20 pixels before the edge";
  ASSERT_NE(nullptr, g.view);
  EXPECT_EQ(120, g.view->w);
  g.show_count = 1;
  VX_DoEditField(&g);
  EXPECT_EQ(0, wt::Pixel(500, 100)) << "sunken box: dark top-left";
  EXPECT_EQ(wt::Rgb(255, 255, 255), wt::Pixel(619, 109)) << "filled to the end of the shortened view";
  VX_DestroyEditField(&f);
  VX_DestroyEditField(&g);

  // Placed beyond the shortening point the box has no width and no view (a sub-bitmap there would
  // reach outside the double buffer); it still draws nothing harmful and edits its text.
  VX_EditField h;
  Make(&h, "ab", 24, 630, 100);
  EXPECT_EQ(-10, h.width);
  EXPECT_EQ(nullptr, h.view);
  VX_CurrentFocus = h.focus_id;
  Press(&h, Key(KEY_C, 'c'));
  EXPECT_STREQ("abc", h.text);
  VX_DestroyEditField(&h);
}

// Columns of row y, from x0 up to x1, that hold colour c.
std::vector<int> ColumnsOf(int c, int y, int x0, int x1) {
  std::vector<int> columns;
  for (int x = x0; x <= x1; x++)
    if (wt::Pixel(x, y) == c) columns.push_back(x);
  return columns;
}

TEST_F(EditFieldTest, LabelAboveCountLineBelowAndCursorAfterTheVisibleText) {
  const int grey = wt::Rgb(60, 60, 60);
  struct {
    const char *text;
    int width, frames, lefts;  // box width, frames for the view to glide, then Left presses
    int cursor_left;           // first of the cursor's three columns, from the box's x
  } cases[] = {
      {"abc", -1, 0, 0, 25},                // after three 8-pixel characters, plus one
      {"abc", -1, 0, 2, 9},                 // after the first character
      {"", -1, 0, 0, 1},
      {"abcdefghijklmnop", 40, 12, 0, 41},  // scrolled to 11: five characters shown before it
      {"abcdefghijklmnop", 40, 12, 3, 17},  // cursor 13, still scrolled to 11
  };
  for (const auto &c : cases) {
    VX_EditField f;
    used = 0;
    Make(&f, c.text, 24, 100, 100, c.width);
    f.show_count = 1;
    for (int i = 0; i < c.frames; i++) VX_DoEditField(&f);
    for (int i = 0; i < c.lefts; i++) Press(&f, Key(KEY_LEFT));
    // Draw with the cursor's blink phase on; redo if the timer moved the phase meanwhile.
    for (int attempt = 0; attempt < 3; attempt++) {
      vx_set_tick_count(20);
      clear_to_color(VX_DoubleBuffer, grey);
      VX_DoEditField(&f);
      if (vx_tick_count() < 30) break;
    }
    const std::string count = std::to_string(std::strlen(c.text)) + " character(s) (24 max)";
    EXPECT_EQ(0, wt::TextDiff(100, 100 - 9, "Name", 0, grey)) << c.text;
    EXPECT_EQ(0, wt::TextDiff(100, 100 + 18, count.c_str(), 0, grey)) << c.text;
    // The cursor is 3 pixels wide, from y + 1 down to y + 10, one row below the 10-pixel box.
    const int left = 100 + c.cursor_left;
    EXPECT_EQ((std::vector<int>{left, left + 1, left + 2}), ColumnsOf(0, 110, 100, 400))
        << c.text << " lefts " << c.lefts;
    EXPECT_EQ(std::vector<int>{}, ColumnsOf(0, 111, 100, 400)) << "nothing below the cursor";

    vx_set_tick_count(5);  // the other half of the blink: no cursor
    clear_to_color(VX_DoubleBuffer, grey);
    VX_DoEditField(&f);
    EXPECT_EQ(std::vector<int>{}, ColumnsOf(0, 110, 100, 400));
    VX_DestroyEditField(&f);
  }
}

TEST_F(EditFieldTest, TextShortenedByTheCallerIsSafe) {
  VX_EditField f;
  Make(&f, "abcdefghijklmnop", 20, 100, 100, 40);
  for (int i = 0; i < 12; i++) VX_DoEditField(&f);
  f.text[2] = '\0';
  VX_DoEditField(&f);
  EXPECT_LE(f.cursor, 2);
  EXPECT_LE(f.scroll, 2);
  Press(&f, Key(KEY_C, 'c'));
  EXPECT_STREQ("abc", f.text);
  VX_DestroyEditField(&f);
}

}  // namespace
