// The touch test, target placement and the speckled field background.
#include "game_env.h"

#include <cstdlib>

using gametest::GameTest;

TEST(BoxesTouch, SharedEdgesAndOverlapsTouchGapsDoNot) {
  struct Case {
    int a[4], b[4], expected;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, 1},     // overlap
      {{0, 0, 10, 10}, {10, 0, 20, 10}, 1},    // a's right edge on b's left edge
      {{0, 0, 10, 10}, {11, 0, 21, 10}, 0},    // one pixel apart
      {{0, 0, 10, 10}, {0, 10, 10, 20}, 1},    // bottom on top
      {{0, 0, 10, 10}, {0, 11, 10, 21}, 0},
      {{0, 0, 10, 10}, {10, 10, 20, 20}, 1},   // corners meet
      {{20, 0, 30, 10}, {0, 0, 20, 10}, 1},    // racer left + width = target left, other way round
      {{0, 0, 10, 10}, {2, 2, 4, 4}, 1},       // inside
      {{0, 0, 10, 10}, {5, 30, 6, 40}, 0},     // overlapping columns, far rows
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.expected, BoxesTouch(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]));
    EXPECT_EQ(c.expected, BoxesTouch(c.b[0], c.b[1], c.b[2], c.b[3], c.a[0], c.a[1], c.a[2], c.a[3]));
  }
}

TEST_F(GameTest, PlaceTargetAlwaysLiesWhollyInsideTheField) {
  std::srand(5);
  int min_x = 1 << 30, max_x = -1;
  for (int i = 0; i < 5000; i++) {
    PlaceTarget();
    ASSERT_GE(TargetX, 0);
    ASSERT_GE(TargetY, 0);
    ASSERT_LT(TargetX + gametest::kTargetSize, PlayField->w);
    ASSERT_LT(TargetY + gametest::kTargetSize, PlayField->h);
    min_x = std::min(min_x, TargetX);
    max_x = std::max(max_x, TargetX);
  }
  EXPECT_LT(min_x, 20);  // and it does roam the whole width
  EXPECT_GT(max_x, PlayField->w - gametest::kTargetSize - 20);
}

namespace {

enum Kind { kGrass, kBorder, kOther };

Kind KindOf(int c) {
  const int r = getr(c), g = getg(c), b = getb(c);
  if (r == 0 && b == 0 && g >= 100 && g < 140) return kGrass;
  if (r == 157 && b == 7 && g >= 70 && g < 110) return kBorder;
  return kOther;
}

// Fills a background of w x h from a fixed random state and hands it back.
BITMAP *Fill(int w, int h, unsigned seed) {
  BITMAP *saved = FieldBackground;
  FieldBackground = create_bitmap(w, h);
  std::srand(seed);
  FillFieldBackground();
  BITMAP *filled = FieldBackground;
  FieldBackground = saved;
  return filled;
}

}  // namespace

TEST(FieldBackground, SameRandomStateGivesTheSamePicture) {
  BITMAP *a = Fill(300, 200, 1);
  BITMAP *b = Fill(300, 200, 1);
  int differing = 0;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 300; x++) differing += getpixel(a, x, y) != getpixel(b, x, y);
  EXPECT_EQ(0, differing);
  destroy_bitmap(a);
  destroy_bitmap(b);
}

TEST(FieldBackground, BrownOnlyNearTheRightAndBottomEdges) {
  const int w = 500, h = 300;
  BITMAP *bg = Fill(w, h, 2);
  int border_near_right = 0, border_near_bottom = 0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const Kind k = KindOf(getpixel(bg, x, y));
      ASSERT_NE(kOther, k) << x << "," << y;
      // x + (rand % 210) > w needs x > w - 210; y + (rand % 80) > h needs y > h - 80.
      if (x <= w - 210 && y <= h - 80) {
        ASSERT_EQ(kGrass, k) << x << "," << y;
      }
      if (k == kBorder && x > w - 210 && y <= h - 80) border_near_right++;
      if (k == kBorder && y > h - 80 && x <= w - 210) border_near_bottom++;
    }
  }
  EXPECT_GT(border_near_right, 0);
  EXPECT_GT(border_near_bottom, 0);
  // The closer to the edge, the browner.
  int last_column = 0, inner_column = 0;
  for (int y = 0; y < h - 80; y++) {
    last_column += KindOf(getpixel(bg, w - 1, y)) == kBorder;
    inner_column += KindOf(getpixel(bg, w - 150, y)) == kBorder;
  }
  EXPECT_GT(last_column, inner_column);
  destroy_bitmap(bg);
}

TEST(FieldBackground, DrawsRunRowByRowColumnTestThenRowTestThenShade) {
  // The picture is fixed by the order of the random draws: rows top to bottom, columns left to
  // right, and per pixel the column test, the row test only if still grass, then the shade.
  const int w = 240, h = 90;
  BITMAP *bg = Fill(w, h, 11);
  std::srand(11);
  int differing = 0, border = 0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      bool is_border = x + std::rand() % 210 > w;
      if (!is_border) is_border = y + std::rand() % 80 > h;
      const int shade = std::rand() % 40;
      const int want = is_border ? makecol(157, 70 + shade, 7) : makecol(0, 100 + shade, 0);
      differing += getpixel(bg, x, y) != want;
      border += is_border;
    }
  }
  EXPECT_EQ(0, differing);
  EXPECT_GT(border, 100) << "the field is small enough for both edges to show brown";
  destroy_bitmap(bg);
}

TEST(FieldBackground, NarrowFieldCanTurnBrownInEveryColumn) {
  BITMAP *bg = Fill(100, 60, 3);
  int brown_in_first_column = 0;
  for (int y = 0; y < 60; y++) brown_in_first_column += KindOf(getpixel(bg, 0, y)) == kBorder;
  EXPECT_GT(brown_in_first_column, 0);
  destroy_bitmap(bg);
}

TEST(PlayFieldGeometry, StripIsFourPixelsBelowTheTallerOfSpriteAndFont) {
  EXPECT_EQ(28, ScoreStripHeight(24, 8));
  EXPECT_EQ(34, ScoreStripHeight(24, 30));  // a font taller than the racer
  EXPECT_EQ(gametest::kScreenH - 28, PlayField->h);
  EXPECT_EQ(gametest::kScreenW, PlayField->w);
  EXPECT_EQ(24, ScoreIconSize);
}

namespace {

// A 40 x 40 target of four quarters: blue, red / transparent, yellow. Every quarter turn puts them
// somewhere else, and at some turns a solid quarter lies over a solid quarter of the shadow.
BITMAP *QuarteredTarget() {
  BITMAP *t = create_bitmap(40, 40);
  clear_to_color(t, VX_ColMask);
  rectfill(t, 0, 0, 19, 19, makecol(0, 0, 255));
  rectfill(t, 20, 0, 39, 19, makecol(255, 0, 0));
  rectfill(t, 20, 20, 39, 39, makecol(255, 255, 0));
  return t;
}

}  // namespace

TEST_F(GameTest, TargetTurnsClockwiseByItsSpinOverItsShadow24PixelsDownRight) {
  const int blue = makecol(0, 0, 255), red = makecol(255, 0, 0), yellow = makecol(255, 255, 0);
  const int grass = makecol(0, 120, 0);
  constexpr int kNone = -1;
  struct {
    unsigned char spin;
    int quarter[2][2];  // [row][column] of the turned target: red, yellow or nothing
  } cases[] = {
      {0, {{blue, red}, {kNone, yellow}}},
      {64, {{kNone, blue}, {yellow, red}}},  // a quarter turn clockwise: the top moves right
      {128, {{yellow, kNone}, {red, blue}}},
      {192, {{red, yellow}, {blue, kNone}}},
  };
  BITMAP *saved_target = TargetSprite;
  TargetSprite = QuarteredTarget();
  BITMAP *saved_background = FieldBackground;
  FieldBackground = create_bitmap(PlayField->w, PlayField->h);
  clear_to_color(FieldBackground, grass);
  Racer1.x = Racer2.x = 20;
  Racer1.y = Racer2.y = 20;
  TargetX = 400;
  TargetY = 300;
  auto colour_at = [](const int (&quarter)[2][2], int p, int q) {  // p, q: 0 ... 39 inside the box
    return quarter[q / 20][p / 20];
  };
  for (const auto &c : cases) {
    MatchState m = {c.spin, 0};
    DrawMatchFrame(&m);
    // Sample points 8 or more pixels from every quarter edge of the target and of its shadow.
    for (int dy : {10, 32, 54}) {
      for (int dx : {10, 32, 54}) {
        int want = grass;
        bool shadow = false;
        if (dx < 40 && dy < 40 && colour_at(c.quarter, dx, dy) != kNone) {
          want = colour_at(c.quarter, dx, dy);  // the target lies over its shadow
        } else if (dx >= 24 && dy >= 24 && colour_at(c.quarter, dx - 24, dy - 24) != kNone) {
          shadow = true;
        }
        const int got = getpixel(PlayField, TargetX + dx, TargetY + dy);
        if (shadow) {
          EXPECT_TRUE(getr(got) == 0 && getb(got) == 0 && getg(got) < 100)
              << "spin " << int(c.spin) << " at +" << dx << ",+" << dy << ": a shadow darkens the grass";
        } else {
          EXPECT_EQ(want, got) << "spin " << int(c.spin) << " at +" << dx << ",+" << dy;
        }
      }
    }
  }
  destroy_bitmap(FieldBackground);
  FieldBackground = saved_background;
  destroy_bitmap(TargetSprite);
  TargetSprite = saved_target;
}
