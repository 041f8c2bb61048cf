#include "gui/vx.h"

#include <gtest/gtest.h>

namespace {

// Hints are drawn white; find the white box a presented frame left on a black buffer.
struct Found { int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1; };
Found WhiteArea(BITMAP *b) {
  Found f;
  const int white = makecol(255, 255, 255);
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++)
      if (getpixel(b, x, y) == white) {
        f.x1 = std::min(f.x1, x), f.y1 = std::min(f.y1, y);
        f.x2 = std::max(f.x2, x), f.y2 = std::max(f.y2, y);
      }
  return f;
}

class Hints : public ::testing::Test {
 protected:
  void SetUp() override {
    // Hints are opaque-looking only over white; draw them with full opacity to find their boxes.
    VX_InitColours();
    VX_SetTranslucency(255);
    target = create_bitmap(SCREEN_W, SCREEN_H);
    clear_to_color(target, 0);
  }
  void TearDown() override {
    VX_ClearHints();
    VX_SetTranslucency(-1);
    destroy_bitmap(target);
  }
  BITMAP *target = nullptr;
};

TEST_F(Hints, BoxesStayOnTheScreen) {
  ASSERT_EQ(640, SCREEN_W);
  const int h = text_height(font) + 4;
  struct Case { int x, y; const char *text; int ex, ey; };
  const std::string wide(200, 'W');
  const Case cases[] = {
      {10, 20, "hello", 10, 20},
      {639, 479, "fifty", 640 - (text_length(font, "fifty") + 4), 480 - h},  // ends in the last column and row
      {-30, -5, "left", 0, 0},
      {300, 100, wide.c_str(), 0, 100},                                     // wider than the screen: from x = 0
  };
  for (const Case &c : cases) {
    clear_to_color(target, 0);
    VX_DrawHint(target, c.x, c.y, c.text);
    const Found f = WhiteArea(target);
    EXPECT_EQ(c.ex, f.x1) << c.text;
    EXPECT_EQ(c.ey, f.y1) << c.text;
    if (c.text != wide.c_str()) {
      EXPECT_EQ(c.ex + text_length(font, c.text) + 3, f.x2) << c.text;
      EXPECT_EQ(c.ey + h - 1, f.y2) << c.text;
    }
  }
}

TEST_F(Hints, ShadowLiesFivePixelsRightAndBelow) {
  VX_SetTranslucency(-1);
  clear_to_color(target, makecol(255, 255, 255));
  VX_DrawHint(target, 100, 100, "");  // an empty text still gives a 4-pixel-wide box
  const int w = 4, h = text_height(font) + 4;
  EXPECT_NE(makecol(255, 255, 255), getpixel(target, 100 + w + 4, 100 + h + 4));  // shadow corner
  EXPECT_EQ(makecol(255, 255, 255), getpixel(target, 100 + w + 5, 100 + h + 5));
  EXPECT_EQ(makecol(255, 255, 255), getpixel(target, 102, 102));  // the box itself stays white
}

TEST_F(Hints, QueuedHintsLiveExactlyOnePresentedFrameInQueueOrder) {
  VX_ShowHint(50, 50, "%d%%", 100);
  VX_ShowHint(52, 52, "%s", "second");
  EXPECT_EQ(2, VX_HintCount);
  EXPECT_STREQ("100%", VX_Hints[0].text);
  VX_DrawHints(target);
  EXPECT_EQ(0, VX_HintCount);
  const Found f = WhiteArea(target);
  EXPECT_EQ(50, f.x1);
  EXPECT_EQ(52 + text_length(font, "second") + 3, f.x2);
  // The second box lies above the first: its text is black where the first one's box is white.
  clear_to_color(target, 0);
  VX_DrawHints(target);  // nothing left to draw
  EXPECT_EQ(-1, WhiteArea(target).x2);
}

TEST_F(Hints, PercentSignsInTheTextAreDrawnLiterally) {
  // "%d" drawn literally is wider than anything it could have been formatted into.
  VX_DrawHint(target, 0, 0, "%d%s%n");
  const Found f = WhiteArea(target);
  EXPECT_EQ(text_length(font, "%d%s%n") + 3, f.x2);
}

}  // namespace
