// Toolbars: layout and width, keeping on the screen, dragging by the title bar, sliding back from
// the screen edges, hints, and the index of the button that fired.
#include "widget_env.h"

#include <string>
#include <vector>

namespace {

using wt::Pointer;

class ToolbarTest : public wt::WidgetTest {
 protected:
  // A toolbar with n default-icon buttons; the first one has the Enter shortcut.
  void Make(int x, int y, int n, bool locked = false) {
    VX_CreateToolbar(&t, x, y, locked);
    for (int i = 0; i < n; i++) VX_AddToolbarButton(&t, "B", nullptr, i == 0 ? KEY_ENTER : KEY_NONE);
  }
  void TearDown() override {
    VX_DestroyToolbar(&t);
    wt::WidgetTest::TearDown();
  }
  int Frame(int px, int py, int buttons = 0) {
    VX_ClearHints();
    Pointer(px, py, buttons);
    return VX_DoToolbar(&t);
  }
  VX_Toolbar t;
};

struct LayoutCase {
  int buttons;
  const char *title;    // null: the default "Toolbar"
  const char *caption;  // null: none
  int width;
};

TEST_F(ToolbarTest, WidthIsTheLargerOfButtonsPlusCaptionAndTitle) {
  const LayoutCase cases[] = {
      {1, nullptr, nullptr, 62},         // max(26, 56 + 6)
      {3, nullptr, nullptr, 70},         // 22 * 3 + 4
      {2, nullptr, "Hello", 90},         // 48 + 40 + 2
      {1, "A much longer title", nullptr, 158},
      {0, "", nullptr, 6},
  };
  for (const LayoutCase &c : cases) {
    Make(100, 100, c.buttons);
    if (c.title) VX_SetToolbarTitle(&t, "%s", c.title);
    if (c.caption) VX_SetToolbarCaption(&t, "%s", c.caption);
    VX_LayoutToolbar(&t);
    EXPECT_EQ(c.width, t.width) << c.buttons << " " << (c.title ? c.title : "Toolbar");
    EXPECT_EQ(38, t.height);
    for (int i = 0; i < c.buttons; i++) {
      EXPECT_EQ(102 + 22 * i, t.buttons[i].x);
      EXPECT_EQ(112, t.buttons[i].y);
    }
    VX_DestroyToolbar(&t);
  }
  Make(0, 0, 0);
}

TEST_F(ToolbarTest, AddingButtonsKeepsTheToolbarOnTheScreen) {
  struct {
    int x, y, want_x, want_y;
  } cases[] = {
      {630, 10, 613, 10},   // right edge ends one pixel inside the screen
      {10, 470, 10, 441},   // bottom likewise
      {-50, -9, 0, 0},
      {100, 100, 100, 100},
  };
  for (const auto &c : cases) {
    Make(c.x, c.y, 1);
    EXPECT_EQ(c.want_x, t.x);
    EXPECT_EQ(c.want_y, t.y);
    EXPECT_EQ(c.want_x, t.home_x);
    EXPECT_EQ(c.want_y, t.home_y);
    VX_DestroyToolbar(&t);
  }
  Make(0, 0, 1);
  VX_CentreToolbar(&t);
  EXPECT_EQ((640 - 62) / 2, t.x);
  EXPECT_EQ((480 - 38) / 2, t.y);
}

TEST_F(ToolbarTest, DraggingByTheTitleBarFollowsThePointer) {
  Make(100, 100, 1);
  EXPECT_EQ(-1, Frame(110, 103));
  EXPECT_EQ(std::vector<std::string>{"Drag"}, wt::HintTexts());
  EXPECT_EQ(125, VX_Hints[0].x);
  EXPECT_EQ(115, VX_Hints[0].y);

  EXPECT_EQ(-1, Frame(110, 103, 1));  // press: the drag starts, nothing moves yet
  EXPECT_TRUE(t.dragging);
  EXPECT_EQ(0, VX_HintCount);
  Frame(130, 113, 1);
  EXPECT_EQ(120, t.x);
  EXPECT_EQ(110, t.y);
  EXPECT_EQ(std::vector<std::string>{"120, 110"}, wt::HintTexts());
  Frame(125, 113, 1);
  EXPECT_EQ(115, t.x);
  Frame(125, 113, 0);  // release
  EXPECT_FALSE(t.dragging);
  EXPECT_EQ(std::vector<std::string>{"Drag"}, wt::HintTexts());
  Frame(200, 113, 0);
  EXPECT_EQ(115, t.x);
  EXPECT_EQ(0, VX_HintCount);
  // The panel was drawn at the new place: its title bar is blue.
  EXPECT_EQ(wt::Rgb(3, 3, 255), wt::Pixel(115 + 40, 110 + 9));
}

TEST_F(ToolbarTest, LockedToolbarStaysAndSaysSoOnlyWhilePressed) {
  Make(100, 100, 1, true);
  Frame(110, 103);
  EXPECT_EQ(0, VX_HintCount);
  Frame(110, 103, 1);
  EXPECT_EQ(std::vector<std::string>{"This toolbar can not be dragged!"}, wt::HintTexts());
  Frame(150, 130, 1);
  EXPECT_EQ(100, t.x);
  EXPECT_EQ(100, t.y);
}

TEST_F(ToolbarTest, SlidesBackFromEachEdgeWhileThePointerRestsThere) {
  struct {
    int x, y;      // where the toolbar is put
    int px, py;    // where the pointer rests
    int want_x, want_y, frames;
  } cases[] = {
      {-30, 100, 0, 110, 0, 100, 10},     // left: 3 per frame up to x >= 0
      {630, 100, 639, 110, 576, 100, 18}, // right: until the right edge is on the screen
      {100, -20, 300, 0, 100, 1, 7},      // top
      {100, 470, 300, 479, 100, 440, 10}, // bottom
  };
  for (const auto &c : cases) {
    Make(0, 0, 1);
    t.x = c.x;
    t.y = c.y;
    for (int i = 0; i < 40; i++) Frame(c.px, c.py);
    EXPECT_EQ(c.want_x, t.x) << c.x << "," << c.y;
    EXPECT_EQ(c.want_y, t.y) << c.x << "," << c.y;
    VX_DestroyToolbar(&t);
    Make(0, 0, 1);
    t.x = c.x;
    t.y = c.y;
    for (int i = 0; i < c.frames - 1; i++) Frame(c.px, c.py);
    EXPECT_FALSE(t.x == c.want_x && t.y == c.want_y) << "slides 3 pixels a frame";
    Frame(c.px, c.py);
    EXPECT_EQ(c.want_x, t.x);
    EXPECT_EQ(c.want_y, t.y);
    VX_DestroyToolbar(&t);
  }
  Make(0, 0, 1);
  t.x = -30;
  t.y = 100;
  for (int i = 0; i < 5; i++) Frame(0, 140, 2);  // a button held: no slide
  EXPECT_EQ(-30, t.x);
  VX_DestroyToolbar(&t);

  // With the pointer inside each edge zone, holding either mouse button stops the slide (the left
  // button on the title bar starts a drag instead, which does not move a still pointer).
  for (const auto &c : cases) {
    for (int buttons : {1, 2}) {
      Make(0, 0, 1);
      t.x = c.x;
      t.y = c.y;
      for (int i = 0; i < 5; i++) Frame(c.px, c.py, buttons);
      EXPECT_EQ(c.x, t.x) << c.x << "," << c.y << " buttons " << buttons;
      EXPECT_EQ(c.y, t.y) << c.x << "," << c.y << " buttons " << buttons;
      VX_DestroyToolbar(&t);
    }
  }
  Make(0, 0, 1);
}

TEST_F(ToolbarTest, FiringShortcutReturnsItsIndexAndQueuesNoToolbarHint) {
  VX_CreateToolbar(&t, 100, 100, 0);
  VX_AddToolbarButton(&t, "Yes", nullptr, KEY_Y);
  VX_AddToolbarButton(&t, "No", nullptr, KEY_N);
  for (bool down : {false, true, false}) {
    key[KEY_N] = down;
    EXPECT_EQ(-1, Frame(110, 103));
  }
  EXPECT_EQ(1, Frame(110, 103));  // pointer on the title bar, but no "Drag" this frame
  EXPECT_EQ(0, VX_HintCount);
  EXPECT_EQ(-1, Frame(110, 103));
}

TEST_F(ToolbarTest, ButtonsFiringInOneFrameReturnTheFirstInAddingOrder) {
  struct {
    std::vector<int> firing;  // indexes whose shortcut goes up, down and up together
    int want;
  } cases[] = {{{0, 1}, 0}, {{1, 2}, 1}, {{0, 2}, 0}, {{2}, 2}};
  const int keys[] = {KEY_A, KEY_B, KEY_C};
  for (const auto &c : cases) {
    VX_CreateToolbar(&t, 100, 100, 0);
    for (int k : keys) VX_AddToolbarButton(&t, "B", nullptr, k);
    for (bool down : {false, true, false}) {
      for (int i : c.firing) key[keys[i]] = down;
      ASSERT_EQ(-1, Frame(300, 300));
    }
    EXPECT_EQ(c.want, Frame(300, 300)) << "first firing " << c.want;
    for (int i : c.firing) EXPECT_TRUE(t.buttons[i].activated) << i << ": every button ran this frame";
    VX_DestroyToolbar(&t);
  }
  Make(0, 0, 0);
}

TEST_F(ToolbarTest, ButtonsRunFromTheLastSoTheFirstIsDrawnOnTop) {
  VX_CreateToolbar(&t, 100, 100, 0);
  VX_AddToolbarButton(&t, "first", nullptr, KEY_NONE);
  VX_AddToolbarButton(&t, "second", nullptr, KEY_NONE);
  t.buttons[0].width = 30;  // widened so that it reaches under the second button (x 124)
  Frame(128, 120);          // pointer over both
  EXPECT_EQ((std::vector<std::string>{"second", "first"}), wt::HintTexts());
  // The first button's hot face covers the second one's sunken frame where they overlap.
  EXPECT_EQ(wt::Rgb(55, 55, 255), wt::Pixel(124, 120)) << "not the second button's dark left edge";
  EXPECT_EQ(wt::Rgb(55, 55, 255), wt::Pixel(125, 120)) << "not the second button's icon outline";
  EXPECT_EQ(wt::Rgb(211, 211, 211), wt::Pixel(143, 125)) << "the second button's own frame beyond";
}

TEST_F(ToolbarTest, TitleIsYellowOnTheBlueTitleBar) {
  Make(100, 100, 1);
  VX_SetToolbarTitle(&t, "%s", "Title 50%");
  Frame(400, 400);
  // Row 0 of the text lies on the bar's light top edge; the rows below on the blue face.
  EXPECT_EQ(0, wt::TextDiff(103, 101, "Title 50%", wt::Rgb(255, 255, 0), wt::Rgb(3, 3, 255), 1));
}

TEST_F(ToolbarTest, SeparatorTakesASlotButNeverFires) {
  VX_CreateToolbar(&t, 100, 100, 0);
  VX_AddToolbarButton(&t, "A", nullptr, KEY_NONE);
  VX_AddToolbarButton(&t, "gap", "seperator", KEY_S);
  VX_AddToolbarButton(&t, "B", nullptr, KEY_NONE);
  ASSERT_EQ(3, t.button_count);
  EXPECT_EQ(BUTTON_SEPARATOR, t.buttons[1].style);
  for (bool down : {false, true, false, false}) {
    key[KEY_S] = down;
    EXPECT_EQ(-1, Frame(300, 300));
  }
  VX_LayoutToolbar(&t);
  EXPECT_EQ(100 + 2 + 44, t.buttons[2].x);
  Frame(t.buttons[1].x + 5, t.buttons[1].y + 5, 0);
  EXPECT_EQ(0, VX_HintCount) << "a separator has no hint";
}

TEST_F(ToolbarTest, RolledUpToolbarDoesNotRepeatAnEarlierActivation) {
  Make(100, 100, 1);
  t.roll_up = 1;
  EXPECT_EQ(-1, Frame(300, 300));  // rolled up: only the title box
  EXPECT_EQ(wt::Rgb(147, 147, 147), wt::Pixel(157, 105));
  EXPECT_EQ(0, wt::Pixel(110, 125)) << "no buttons while rolled up";
  for (bool down : {false, true, false}) {
    key[KEY_ENTER] = down;
    Frame(101, 101);  // on the title box: unrolled
  }
  EXPECT_EQ(0, t.rolled_up);
  EXPECT_EQ(0, Frame(101, 101));
  EXPECT_EQ(-1, Frame(400, 400)) << "rolling up must not report the old activation";
  EXPECT_EQ(1, t.rolled_up);
}

TEST_F(ToolbarTest, CaptionWithPercentIsDrawnLiterally) {
  Make(100, 100, 1);
  VX_SetToolbarCaption(&t, "%s", "50%d off");
  EXPECT_STREQ("50%d off", t.caption);
  Frame(400, 400);
  EXPECT_EQ(0, wt::TextDiff(100 + 24, 112, "50%d off", VX_ColToolbarCaption, VX_ColPanelFace));
}

}  // namespace
