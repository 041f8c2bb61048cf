// Buttons: sizing, the shortcut state machine, press-and-release with the mouse, hover hints and faces.
#include "widget_env.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using wt::Pointer;

class ButtonTest : public wt::WidgetTest {};

struct SizeCase {
  const char *caption;
  int width, height;
  int want_w, want_h, icon_dx, icon_dy, caption_dx, caption_dy;
};

TEST_F(ButtonTest, SetButtonSizeCentresIconAndCaptionAsOneGroup) {
  // 8-pixel font: "Cancel" is 48 wide, text height 8.
  const SizeCase cases[] = {
      {"Cancel", 100, -1, 100, 20, 16, 1, 36, 6},  // the text dialog's buttons
      {"Cancel", -1, -1, 70, 20, 1, 1, 21, 6},     // fit the caption
      {"", 50, 30, 50, 30, 15, 6, 35, 11},
      {"Cancel", 40, 10, 40, 10, -14, -4, 6, 1},   // too small: offsets truncate toward zero
  };
  for (const SizeCase &c : cases) {
    VX_Button b;
    ASSERT_EQ(1, VX_CreateButtonEx(&b, c.caption, nullptr, 0, 0, KEY_NONE, 0));
    VX_SetButtonSize(&b, c.width, c.height);
    EXPECT_EQ(BUTTON_CAPTIONED, b.style);
    EXPECT_EQ(c.want_w, b.width) << c.caption << " " << c.width;
    EXPECT_EQ(c.want_h, b.height) << c.caption << " " << c.height;
    EXPECT_EQ(c.icon_dx, b.icon_dx);
    EXPECT_EQ(c.icon_dy, b.icon_dy);
    EXPECT_EQ(c.caption_dx, b.caption_dx);
    EXPECT_EQ(c.caption_dy, b.caption_dy);
    VX_DestroyButton(&b);
  }
}

// One call per step: the key's state during the call and what the call must return.
struct Step {
  bool down;
  int fires;
};

TEST_F(ButtonTest, ShortcutHeldAtCreationMustBeReleasedThenPressedAndReleased) {
  key[KEY_ENTER] = 1;  // the Enter that opened the dialog
  VX_Button b;
  ASSERT_EQ(1, VX_CreateButton(&b, "Ok", nullptr, 100, 100, KEY_ENTER));
  const Step steps[] = {
      {true, 0}, {true, 0},                // still held from before: ignored
      {false, 0}, {false, 0},              // released once
      {true, 0}, {true, 0}, {true, 0},     // holding never fires
      {false, 0},                          // the call that sees it go up
      {false, 1},                          // fires on the next call
      {false, 0}, {true, 0}, {false, 0},   // the next press and release...
      {true, 1},                           // ...fires on the call after, whatever the key does
      {true, 0},
  };
  int i = 0;
  for (const Step &s : steps) {
    key[KEY_ENTER] = s.down;
    EXPECT_EQ(s.fires, VX_DoButton(&b)) << "step " << i;
    EXPECT_EQ(s.fires, b.activated) << "step " << i;
    i++;
  }
  VX_DestroyButton(&b);
}

TEST_F(ButtonTest, FiringShortcutEmptiesTheKeyBuffer) {
  VX_Button b;
  ASSERT_EQ(1, VX_CreateButton(&b, "Ok", nullptr, 100, 100, KEY_ENTER));
  for (bool down : {false, true, false}) {
    key[KEY_ENTER] = down;
    VX_DoButton(&b);
  }
  simulate_keypress((KEY_ENTER << 8) | '\r');
  ASSERT_TRUE(keypressed());
  EXPECT_EQ(1, VX_DoButton(&b));
  EXPECT_FALSE(keypressed());
  VX_DestroyButton(&b);
}

TEST_F(ButtonTest, MouseCodesAndMissingShortcutNeverFire) {
  for (int code : {KEY_NONE, -2, -5, 0}) {
    VX_Button b;
    ASSERT_EQ(1, VX_CreateButton(&b, "Ok", nullptr, 100, 100, code));
    for (int i = 0; i < 6; i++) EXPECT_EQ(0, VX_DoButton(&b)) << code;
    VX_DestroyButton(&b);
  }
}

// Changes the pointer from another thread while VX_DoButton waits for the left button to go up.
void PressAndThen(VX_Button *b, int move_to_x, int expected) {
  Pointer(b->x + 5, b->y + 5, 1);
  std::thread user([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    mouse_x = move_to_x;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    mouse_b = 0;
  });
  const int result = VX_DoButton(b);
  user.join();
  EXPECT_EQ(expected, result);
  EXPECT_EQ(expected, b->activated);
}

TEST_F(ButtonTest, PressActivatesOnReleaseOverTheButtonAndDraggingOffCancels) {
  VX_Button b;
  ASSERT_EQ(1, VX_CreateButton(&b, "Ok", nullptr, 100, 100, KEY_NONE));
  PressAndThen(&b, 110, 1);  // still over the button when released
  PressAndThen(&b, 300, 0);  // moved off before the release
  VX_DestroyButton(&b);
}

TEST_F(ButtonTest, DisabledAndSeparatorButtonsIgnoreThePress) {
  VX_Button disabled, separator;
  ASSERT_EQ(1, VX_CreateButton(&disabled, "Ok", nullptr, 100, 100, KEY_NONE));
  disabled.enabled = 0;
  BITMAP *icon = create_bitmap(18, 18);
  clear_to_color(icon, wt::Rgb(1, 2, 3));
  ASSERT_EQ(1, VX_CreateButtonEx(&separator, "unused", icon, 200, 100, KEY_ENTER, 1));
  destroy_bitmap(icon);
  EXPECT_EQ(BUTTON_SEPARATOR, separator.style);
  EXPECT_EQ(nullptr, separator.caption);
  EXPECT_EQ(nullptr, separator.key_name);

  Pointer(105, 105, 1);  // would wait for the release if the press counted
  EXPECT_EQ(0, VX_DoButton(&disabled));
  EXPECT_EQ(wt::Rgb(147, 147, 147), wt::Pixel(110, 110)) << "a disabled face stays plain under the pointer";
  Pointer(205, 105, 1);
  EXPECT_EQ(0, VX_DoButton(&separator));
  EXPECT_EQ(1, VX_HintCount) << "only the hovered disabled button queues a hint";
  VX_DestroyButton(&disabled);
  VX_DestroyButton(&separator);
}

TEST_F(ButtonTest, HoverShiftsTheFaceAndQueuesNameAndShortcut) {
  VX_Button with_key, plain;
  ASSERT_EQ(1, VX_CreateButton(&with_key, "Ok", nullptr, 100, 100, KEY_ENTER));
  ASSERT_EQ(1, VX_CreateButton(&plain, "100% sure", nullptr, 200, 100, KEY_NONE));
  Pointer(105, 105);
  VX_DoButton(&with_key);
  Pointer(205, 105);
  VX_DoButton(&plain);
  ASSERT_EQ(2, VX_HintCount);
  EXPECT_EQ("Ok - [Enter]", wt::HintTexts()[0]);
  EXPECT_EQ(121, VX_Hints[0].x);
  EXPECT_EQ(139, VX_Hints[0].y);
  EXPECT_EQ("100% sure", wt::HintTexts()[1]);

  // Hot: face one pixel down-right in the hot colour, sunken frame from (100, 100) to (119, 119).
  EXPECT_EQ(wt::Rgb(55, 55, 255), wt::Pixel(110, 110));
  EXPECT_EQ(wt::Rgb(107, 107, 107), wt::Pixel(100, 100));
  EXPECT_EQ(wt::Rgb(211, 211, 211), wt::Pixel(119, 119));
  VX_DestroyButton(&with_key);
  VX_DestroyButton(&plain);
}

TEST_F(ButtonTest, IconButtonsShowNoFrameAtRestCaptionedOnesDo) {
  VX_Button icon_only, captioned;
  ASSERT_EQ(1, VX_CreateButton(&icon_only, "Ok", nullptr, 100, 100, KEY_NONE));
  ASSERT_EQ(1, VX_CreateButton(&captioned, "Cancel", nullptr, 200, 100, KEY_NONE));
  VX_SetButtonSize(&captioned, 100, -1);
  VX_DoButton(&icon_only);
  VX_DoButton(&captioned);
  EXPECT_EQ(0, wt::Pixel(99, 99));
  EXPECT_EQ(wt::Rgb(147, 147, 147), wt::Pixel(118, 118)) << "the face reaches x + width";
  EXPECT_EQ(wt::Rgb(211, 211, 211), wt::Pixel(199, 99));   // raised: light top-left
  EXPECT_EQ(wt::Rgb(107, 107, 107), wt::Pixel(300, 120));  // dark bottom-right
  // The default icon is an empty blue square; its inside is transparent, so the face shows.
  EXPECT_EQ(wt::Rgb(0, 0, 240), wt::Pixel(100 + icon_only.icon_dx, 100));
  EXPECT_EQ(wt::Rgb(147, 147, 147), wt::Pixel(105, 105));
  EXPECT_EQ(0, VX_HintCount);
  VX_DestroyButton(&icon_only);
  VX_DestroyButton(&captioned);
}

TEST_F(ButtonTest, MissingGlyphLogsOnceAndGivesATransparentIcon) {
  wt::RemoveLog();
  VX_Button b;
  ASSERT_EQ(1, VX_CreateButton(&b, "Ok", "no-such-glyph", 0, 0, KEY_NONE));
  const std::string log = wt::ReadLog();
  EXPECT_NE(std::string::npos, log.find(">VX_LoadGlyph: Unable to load datafile bitmap entry: \"no-such-glyph\".\n\n"));
  EXPECT_EQ(log.find("\n\n"), log.rfind("\n\n")) << "one record";
  for (int y = 0; y < 18; y++)
    for (int x = 0; x < 18; x++) ASSERT_EQ(VX_ColMask, getpixel(b.icon, x, y));
  VX_DestroyButton(&b);
}

TEST_F(ButtonTest, NullCaptionIsAnEmptyCaption) {
  VX_Button b;
  ASSERT_EQ(1, VX_CreateButtonEx(&b, nullptr, nullptr, 100, 100, KEY_ENTER, 0));
  ASSERT_NE(nullptr, b.caption);
  EXPECT_STREQ("", b.caption);
  VX_SetButtonSize(&b, -1, -1);
  EXPECT_EQ(22, b.width);
  Pointer(105, 105);
  VX_DoButton(&b);
  EXPECT_EQ(std::vector<std::string>{" - [Enter]"}, wt::HintTexts());
  VX_DestroyButton(&b);
}

TEST_F(ButtonTest, SeparatorWithoutBitmapIsRefused) {
  wt::RemoveLog();
  VX_Button b;
  EXPECT_EQ(0, VX_CreateButtonEx(&b, "x", nullptr, 0, 0, KEY_NONE, 1));
  EXPECT_NE(std::string::npos, wt::ReadLog().find(">VX_CreateButtonEx: Seperator buttons must have a bitmap\n\n"));
}

}  // namespace
