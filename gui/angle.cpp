// Angle arithmetic in Allegro's 256-step convention: 0 points up the screen, 64 right, growing
// clockwise. Racers steer and move with these.
#include "gui/vx.h"

#include <cmath>

namespace {
// 360 degrees spread over 256 steps; kStepsPerDegree is its inverse, 256 over 360.
constexpr double kDegreesPerStep = 1.40625;
constexpr double kStepsPerDegree = 0.7111111111111;
constexpr double kRadiansPerDegree = 0.01745329251994;
constexpr double kDegreesPerRadian = 57.29577951;
}  // namespace

void VX_MoveAlongAngle(double *x, double *y, double angle, double distance) {
  // Quarter turns move along one axis exactly, with no rounding from sin and cos.
  switch (static_cast<int>(angle) & 255) {
    case 0: *y -= distance; return;
    case 64: *x += distance; return;
    case 128: *y += distance; return;
    case 192: *x -= distance; return;
    default: break;
  }
  // Half a turn is 128 steps, so steps become radians by dividing by 128 and multiplying by pi.
  // Sine gives the rightward part and cosine the upward part, which is subtracted because screen y
  // grows downward. Example: angle 32 with distance 10 moves x by about +7.07 and y by about
  // -7.07.
  const double r = angle / 128.0 * M_PI;
  *x += distance * std::sin(r);
  *y -= distance * std::cos(r);
}

// Adds or removes one turn only: -10 gives 246 and 300 gives 44.
double VX_WrapAngle(double angle) {
  if (angle < 0) return angle + 256;
  if (angle >= 256) return angle - 256;
  return angle;
}

double VX_AngleTowards(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  // Two equal points land here with dy 0 and give 0.
  if (x1 == x2) return dy > 0 ? 128 : 0;
  if (y1 == y2) return dx > 0 ? 64 : 192;
  const double ax = std::fabs(dx), ay = std::fabs(dy);
  double degrees;
  // Each quadrant turns the arctangent of the two distances into clockwise degrees from up.
  // Example: (0, 0) towards (10, -10) gives 45 degrees, which is 32 steps.
  if (x2 > x1 && y2 < y1)
    degrees = std::atan(ax / ay) * kDegreesPerRadian;
  else if (x2 > x1)
    degrees = std::atan(ay / ax) * kDegreesPerRadian + 90;
  else if (y2 > y1)
    degrees = 270 - std::atan(ay / ax) * kDegreesPerRadian;
  else
    degrees = 360 - std::atan(ax / ay) * kDegreesPerRadian;
  return VX_WrapAngle(degrees * kStepsPerDegree);
}

double VX_Percent(double value, double maximum) { return value / maximum * 100; }

void VX_RotatedSize(unsigned char angle, int width, int height, int *new_width, int *new_height) {
  if (angle == 0) {
    *new_width = width;
    *new_height = height;
    return;
  }
  int d = static_cast<int>(angle * kDegreesPerStep);
  if (d > 90) {
    if (d <= 180)
      d = 180 - d;
    else if (d <= 270)
      d = d - 180;
    else
      d = 540 - d;
  }
  // Angle 64 is 90 degrees, with sine 1 and cosine about 0, so width and height swap.
  const float s = static_cast<float>(std::sin(d * kRadiansPerDegree));
  const float c = static_cast<float>(std::cos(d * kRadiansPerDegree));
  *new_width = std::abs(static_cast<int>(height * s + width * c));
  *new_height = std::abs(static_cast<int>(height * c + width * s));
}
