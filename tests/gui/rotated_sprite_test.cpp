#include "gui/vx.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Bitmap = std::unique_ptr<BITMAP, decltype(&destroy_bitmap)>;

Bitmap Make(int w, int h, int colour) {
  Bitmap b(create_bitmap(w, h), destroy_bitmap);
  clear_to_color(b.get(), colour);
  return b;
}

// Odd sizes and an off-centre pattern with transparent holes: any slip of the pivot, the
// half-size or the masking changes some pixel.
Bitmap PatternSprite() {
  Bitmap s = Make(23, 11, bitmap_mask_color(screen));
  rectfill(s.get(), 0, 0, 9, 10, makecol(200, 30, 30));
  rectfill(s.get(), 14, 2, 22, 4, makecol(20, 40, 220));
  putpixel(s.get(), 22, 10, makecol(250, 250, 0));
  putpixel(s.get(), 4, 5, bitmap_mask_color(screen));
  return s;
}

// Pixels of a that differ from b shifted by (dx, dy), over a's whole area.
int Differences(BITMAP *a, BITMAP *b, int dx, int dy) {
  int n = 0;
  for (int y = 0; y < a->h; y++)
    for (int x = 0; x < a->w; x++) n += getpixel(a, x, y) != getpixel(b, x + dx, y + dy);
  return n;
}

TEST(RotatedSprite, DrawsWhatRotateSpriteDrawsAtEveryAngle) {
  const Bitmap sprite = PatternSprite();
  struct Case { int x, y; unsigned char angle; };
  constexpr Case kCases[] = {{0, 0, 0},     {5, 9, 1},      {17, 3, 45}, {8, 8, 64},
                             {2, 30, 128}, {20, 20, 200}, {9, 1, 255}};
  for (const Case &c : kCases) {
    const Bitmap ours = Make(64, 64, makecol(0, 120, 0));
    const Bitmap allegro = Make(64, 64, makecol(0, 120, 0));
    VX_DrawRotatedSprite(ours.get(), sprite.get(), c.x, c.y, c.angle);
    rotate_sprite(allegro.get(), sprite.get(), c.x, c.y, itofix(c.angle));
    EXPECT_EQ(0, Differences(ours.get(), allegro.get(), 0, 0))
        << "at " << c.x << ", " << c.y << " angle " << +c.angle;
  }
}

TEST(RotatedSprite, SpriteHangingOffTheTopLeftIsClippedNotMoved) {
  // The part left inside the target is the same as that part of the sprite drawn wholly inside.
  const Bitmap sprite = PatternSprite();
  constexpr int kShift = 30;
  for (const unsigned char angle : {0, 32, 64, 170}) {
    const Bitmap clipped = Make(40, 40, makecol(0, 120, 0));
    const Bitmap whole = Make(40 + kShift, 40 + kShift, makecol(0, 120, 0));
    VX_DrawRotatedSprite(clipped.get(), sprite.get(), -9, -4, angle);
    VX_DrawRotatedSprite(whole.get(), sprite.get(), -9 + kShift, -4 + kShift, angle);
    EXPECT_EQ(0, Differences(clipped.get(), whole.get(), kShift, kShift)) << "angle " << +angle;
    const Bitmap blank = Make(40, 40, makecol(0, 120, 0));
    EXPECT_LT(0, Differences(clipped.get(), blank.get(), 0, 0)) << "angle " << +angle << ": nothing drawn";
  }
}

}  // namespace
