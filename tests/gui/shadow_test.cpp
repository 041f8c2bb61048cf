#include "gui/vx.h"

#include <gtest/gtest.h>

namespace {

struct Box { int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1, count = 0; };

// Where the target is no longer the white it was cleared to.
Box Shaded(BITMAP *target) {
  Box b;
  const int white = makecol(255, 255, 255);
  for (int y = 0; y < target->h; y++)
    for (int x = 0; x < target->w; x++)
      if (getpixel(target, x, y) != white) {
        b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
        b.count++;
      }
  return b;
}

class Shadow : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_InitColours();
    VX_SetTranslucency(-1);
    target = create_bitmap(240, 240);
    clear_to_color(target, makecol(255, 255, 255));
  }
  void TearDown() override { destroy_bitmap(target); }
  BITMAP *target = nullptr;
};

TEST_F(Shadow, AtAngleZeroIsTheTranslucentSilhouetteAtXY) {
  BITMAP *sprite = create_bitmap(20, 10);
  clear_to_color(sprite, VX_ColMask);
  rectfill(sprite, 2, 1, 5, 8, makecol(200, 30, 30));   // any colour but the mask casts shadow
  putpixel(sprite, 15, 5, makecol(255, 255, 255));      // white too
  VX_DrawShadow(target, sprite, 30, 40, 0);

  const int shade = getpixel(target, 32, 41);
  for (int channel : {getr(shade), getg(shade), getb(shade)}) EXPECT_NEAR(140, channel, 2);  // alpha 115
  EXPECT_EQ(shade, getpixel(target, 35, 48));
  EXPECT_EQ(shade, getpixel(target, 45, 45));
  const Box b = Shaded(target);
  EXPECT_EQ(4 * 8 + 1, b.count);  // the mask pixels leave the target alone
  EXPECT_EQ(32, b.x1);
  EXPECT_EQ(41, b.y1);
  destroy_bitmap(sprite);
}

TEST_F(Shadow, RotatedShadowTurnsClockwiseAboutTheSpriteCentre) {
  // A 40 x 20 sprite turned a quarter: the shadow is 20 x 40 around the same centre.
  BITMAP *sprite = create_bitmap(40, 20);
  clear_to_color(sprite, makecol(0, 0, 200));
  VX_DrawShadow(target, sprite, 100, 100, 64);
  Box b = Shaded(target);
  EXPECT_NEAR(110, b.x1, 1);
  EXPECT_NEAR(129, b.x2, 1);
  EXPECT_NEAR(90, b.y1, 1);
  EXPECT_NEAR(129, b.y2, 1);
  destroy_bitmap(sprite);

  // Only the front (top) half of a square sprite is solid: after a quarter turn clockwise it
  // faces right, so the shadow lies right of the centre.
  clear_to_color(target, makecol(255, 255, 255));
  BITMAP *front = create_bitmap(20, 20);
  clear_to_color(front, VX_ColMask);
  rectfill(front, 0, 0, 19, 9, makecol(0, 200, 0));
  VX_DrawShadow(target, front, 50, 50, 64);
  b = Shaded(target);
  EXPECT_GE(b.x1, 59);
  EXPECT_NEAR(69, b.x2, 1);
  EXPECT_NEAR(50, b.y1, 1);
  EXPECT_NEAR(69, b.y2, 1);
  destroy_bitmap(front);
}

TEST_F(Shadow, FullyTransparentSpriteDrawsNothingAtAnyAngle) {
  BITMAP *sprite = create_bitmap(16, 24);
  clear_to_color(sprite, VX_ColMask);
  for (int angle : {0, 37, 64, 200}) VX_DrawShadow(target, sprite, 60, 60, static_cast<unsigned char>(angle));
  EXPECT_EQ(0, Shaded(target).count);
  destroy_bitmap(sprite);
}

}  // namespace
