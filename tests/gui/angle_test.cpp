#include "gui/vx.h"

#include <gtest/gtest.h>

#include <cmath>

struct TowardsCase {
  double x1, y1, x2, y2;
  double angle;  // expected, to within 1e-6
  int byte;      // what a racer's byte heading holds
};

TEST(AngleTowards, GivesTheHeadingInAllegroSteps) {
  const TowardsCase cases[] = {
      {10, 10, 10, 20, 128, 128},  // straight down
      {10, 10, 10, 0, 0, 0},       // straight up
      {10, 10, 10, 10, 0, 0},      // same point counts as up
      {10, 10, 20, 10, 64, 64},    // right
      {10, 10, 0, 10, 192, 192},   // left
      {0, 0, 1, -1, 31.999999998, 31},
      {0, 0, 1, 1, 95.999999998, 95},
      {0, 0, -1, 1, 160.000000002, 160},
      {0, 0, -1, -1, 224.000000002, 224},
  };
  for (const TowardsCase &c : cases) {
    const double a = VX_AngleTowards(c.x1, c.y1, c.x2, c.y2);
    EXPECT_NEAR(c.angle, a, 1e-6) << c.x2 << "," << c.y2;
    EXPECT_EQ(c.byte, static_cast<unsigned char>(a)) << c.x2 << "," << c.y2;
  }
}

TEST(AngleTowards, StaysBelowAFullTurn) {
  for (int i = 0; i < 360; i++) {
    const double r = i * M_PI / 180;
    const double a = VX_AngleTowards(100, 100, 100 + 50 * std::sin(r), 100 - 50 * std::cos(r));
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 256);
  }
}

TEST(MoveAlongAngle, QuarterTurnsAreExactAndOthersFollowTheCircle) {
  struct Case { double angle, dist, dx, dy; };
  const Case cases[] = {
      {0, 2, 0, -2}, {64, 2, 2, 0}, {128, 2, 0, 2}, {192, 2, -2, 0},
      {32, std::sqrt(2.0), 1, -1}, {96, std::sqrt(2.0), 1, 1},
      {64.5, 3, 3, 0},  // truncated to a quarter turn first
      {65.5, 3, 3 * std::sin(65.5 / 128 * M_PI), -3 * std::cos(65.5 / 128 * M_PI)},
      {256 + 64, 1, 1, 0},  // masked to a quarter turn
  };
  for (const Case &c : cases) {
    double x = 10, y = 20;
    VX_MoveAlongAngle(&x, &y, c.angle, c.dist);
    EXPECT_NEAR(10 + c.dx, x, 1e-9) << c.angle;
    EXPECT_NEAR(20 + c.dy, y, 1e-9) << c.angle;
  }
  double x = 5, y = 7;
  VX_MoveAlongAngle(&x, &y, 64, 2);
  EXPECT_EQ(7.0, y);  // exactly untouched, not merely close
  EXPECT_EQ(7.0, x);
}

TEST(WrapAngleAndPercent, ValueTable) {
  EXPECT_EQ(250, VX_WrapAngle(-6));
  EXPECT_EQ(4, VX_WrapAngle(260));
  EXPECT_EQ(255.5, VX_WrapAngle(255.5));
  EXPECT_EQ(0, VX_WrapAngle(0));
  EXPECT_EQ(50, VX_Percent(12.5, 25));
  EXPECT_EQ(100, VX_Percent(25, 25));
}

TEST(RotatedSize, IsTheBoundingBoxOfTheTurnedBitmap) {
  struct Case { unsigned char angle; int w, h, rw, rh; };
  const Case cases[] = {
      {0, 40, 20, 40, 20},
      {64, 40, 20, 20, 40},   // quarter turn swaps the sides
      {128, 40, 20, 40, 20},  // half turn
      {192, 40, 20, 20, 40},
      {32, 40, 20, 42, 42},   // 45 degrees: (40 + 20) * 0.7071
  };
  for (const Case &c : cases) {
    int rw = 0, rh = 0;
    VX_RotatedSize(c.angle, c.w, c.h, &rw, &rh);
    EXPECT_NEAR(c.rw, rw, 1) << int(c.angle);
    EXPECT_NEAR(c.rh, rh, 1) << int(c.angle);
  }
  // Every angle gives a box at least as large as each side and never negative.
  for (int a = 0; a < 256; a++) {
    int rw, rh;
    VX_RotatedSize(static_cast<unsigned char>(a), 40, 20, &rw, &rh);
    EXPECT_GE(rw, 19) << a;
    EXPECT_GE(rh, 19) << a;
    EXPECT_LE(rw, 45) << a;
  }
}
