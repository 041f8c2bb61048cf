/*
 * Tests the toolkit's drawing helpers on a 40 by 40 bitmap that the fixture clears to colour 0
 * before each test. Each test draws with one helper, reads pixels back with getpixel and compares
 * them with scheme colours or with a reference drawn by Allegro's own text routines. The cases
 * cover bevels, boxes and panels, translucent fill, formatted text, mouse hit tests, the blinking
 * cursor and digit widths. The cursor test sets the timer's tick rate and count directly, so its
 * result does not depend on real time.
 */
#include "gui/vx.h"
#include "gui/timer_internal.h"

#include <gtest/gtest.h>

namespace {

class Draw : public ::testing::Test {
 protected:
  // Scheme colours and translucency are set again for every test, so a test that changes them
  // cannot leak into the next one.
  void SetUp() override {
    VX_InitColours();
    VX_SetTranslucency(-1);
    bmp = create_bitmap(40, 40);
    clear_to_color(bmp, 0);
  }
  void TearDown() override { destroy_bitmap(bmp); }
  BITMAP *bmp = nullptr;
};

TEST_F(Draw, BevelLightsThreeCornersAndDarkensTheLast) {
  const int white = makecol(255, 255, 255), black = makecol(0, 0, 0);
  clear_to_color(bmp, makecol(1, 2, 3));
  VX_DrawBevel(bmp, 0, 0, 10, 10, white, black);
  struct Case { int x, y, colour; };
  // The top and left edges, including the top-right and bottom-left corners, take the light
  // colour, and the bottom and right edges take the dark one. (5, 5) inside and (11, 11) outside
  // keep the background, so only the outline is drawn.
  const Case cases[] = {{0, 0, white}, {10, 0, white}, {0, 10, white}, {10, 10, black},
                        {5, 0, white}, {0, 5, white},  {5, 10, black}, {10, 5, black},
                        {5, 5, makecol(1, 2, 3)}, {11, 11, makecol(1, 2, 3)}};
  for (const Case &c : cases) EXPECT_EQ(c.colour, getpixel(bmp, c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(Draw, SunkenBoxReachesOnePixelFurtherThanItsSize) {
  VX_DrawSunkenBox(bmp, 2, 3, 10, 5);
  EXPECT_EQ(VX_ColFieldTop, getpixel(bmp, 2, 3));
  EXPECT_EQ(VX_ColFieldFill, getpixel(bmp, 3, 4));
  EXPECT_EQ(VX_ColFieldFill, getpixel(bmp, 11, 7));
  EXPECT_EQ(VX_ColFieldBottom, getpixel(bmp, 12, 8));  // (x + width, y + height)
  EXPECT_EQ(0, getpixel(bmp, 13, 9));
}

TEST_F(Draw, RaisedAndTitledPanelsUseTheSchemeColours) {
  VX_DrawRaisedPanel(bmp, 0, 0, 20, 20);
  EXPECT_EQ(VX_ColPanelFace, getpixel(bmp, 5, 5));
  EXPECT_EQ(VX_ColPanelLight, getpixel(bmp, 0, 0));
  EXPECT_EQ(VX_ColPanelDark, getpixel(bmp, 20, 20));

  clear_to_color(bmp, 0);
  VX_DrawTitledPanel(bmp, 0, 0, 39, 39, "5%d");  // a per cent sign must not be read as a directive
  const int h = text_height(font);
  EXPECT_EQ(VX_ColTitleLight, getpixel(bmp, 0, 0));
  // With h the font height, the title strip covers rows 0 to h + 2, and the panel's light edge
  // starts on row h + 3.
  EXPECT_EQ(VX_ColTitleDark, getpixel(bmp, 39, h + 2));
  EXPECT_EQ(VX_ColPanelLight, getpixel(bmp, 0, h + 3));
  EXPECT_EQ(VX_ColPanelFace, getpixel(bmp, 20, 30));

  // The title reads "5%d" at (2, 1), white on the title face.
  BITMAP *ref = create_bitmap(text_length(font, "5%d"), h);
  clear_to_color(ref, VX_ColTitleFace);
  textout_ex(ref, font, "5%d", 0, 0, VX_ColTitleText, -1);
  // Counts the pixels where the Allegro-drawn reference and the drawn title disagree, so a moved
  // or reformatted glyph makes the count nonzero.
  int differing = 0;
  for (int y = 0; y < ref->h; y++)
    for (int x = 0; x < ref->w; x++) differing += getpixel(ref, x, y) != getpixel(bmp, 2 + x, 1 + y);
  destroy_bitmap(ref);
  EXPECT_EQ(0, differing);
}

TEST_F(Draw, FillTransBlendsAndLeavesTheDrawingModeSolid) {
  clear_to_color(bmp, makecol(255, 255, 255));
  drawing_mode(DRAW_MODE_XOR, nullptr, 0, 0);
  VX_FillTrans(bmp, 0, 0, 9, 9, makecol(0, 0, 0));
  rectfill(bmp, 20, 20, 25, 25, makecol(255, 255, 255));  // in XOR mode this would turn black
  EXPECT_EQ(makecol(255, 255, 255), getpixel(bmp, 22, 22));
  // A black fill over white shows red between 100 and 160, so it was blended rather than copied.
  const int blended = getr(getpixel(bmp, 5, 5));
  EXPECT_GT(blended, 100);
  EXPECT_LT(blended, 160);
  // (10, 10) lies just past the inclusive corner (9, 9), so the fill stops there.
  EXPECT_EQ(makecol(255, 255, 255), getpixel(bmp, 10, 10));
}

TEST_F(Draw, TextPrintfFormatsAndDrawsOverATransparentBackground) {
  clear_to_color(bmp, makecol(9, 9, 9));
  _textmode = 0;  // what Allegro starts with: old-style text over colour 0
  VX_TextPrintf(bmp, 0, 0, makecol(255, 0, 0), "%d", 8);
  EXPECT_EQ(-1, _textmode) << "Allegro's text background is left transparent";
  int red = 0, other = 0;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      const int c = getpixel(bmp, x, y);
      red += c == makecol(255, 0, 0);
      // Any pixel that is neither the text red nor the original grey would mean a background was
      // painted.
      other += c != makecol(255, 0, 0) && c != makecol(9, 9, 9);
    }
  EXPECT_GT(red, 5);
  EXPECT_EQ(0, other);
}

TEST(MouseIn, BoundsAreInclusive) {
  struct Case { int mx, my, in; };
  // The rectangle spans 10 to 20 by 10 to 30. Each edge value counts as inside, and one past any
  // edge is outside.
  const Case cases[] = {{10, 10, 1}, {20, 30, 1}, {15, 20, 1}, {21, 30, 0}, {20, 31, 0}, {9, 10, 0}, {10, 9, 0}};
  for (const Case &c : cases) {
    mouse_x = c.mx;
    mouse_y = c.my;
    EXPECT_EQ(c.in, VX_MouseIn(10, 10, 20, 30)) << c.mx << "," << c.my;
  }
}

TEST_F(Draw, TextCursorShowsInTheSecondHalfOfEachSecond) {
  // At 30 ticks a second, tick 3 falls in the first half of a second, so nothing shows. Tick 20
  // falls in the second half, and the cursor appears below the text.
  vx_set_tick_rate(30);
  vx_set_tick_count(3);
  VX_DrawTextCursor(bmp, 5, 5, makecol(255, 255, 255));
  EXPECT_EQ(0, getpixel(bmp, 6, 6));
  vx_set_tick_count(20);
  VX_DrawTextCursor(bmp, 5, 5, makecol(255, 255, 255));
  EXPECT_EQ(makecol(255, 255, 255), getpixel(bmp, 7, 5 + text_height(font) + 1));
  EXPECT_EQ(0, getpixel(bmp, 8, 5));
}

TEST(DigitsWidth, IsTheWidthOfThatManyZeros) {
  EXPECT_EQ(0, VX_DigitsWidth(font, 0));
  EXPECT_EQ(text_length(font, "000"), VX_DigitsWidth(font, 3));
  // 259 zeros is the widest string measured, and a request for 5000 digits gives that same width.
  EXPECT_EQ(text_length(font, std::string(259, '0').c_str()), VX_DigitsWidth(font, 259));
  EXPECT_EQ(text_length(font, std::string(259, '0').c_str()), VX_DigitsWidth(font, 5000));  // capped, no overrun
}

}  // namespace
