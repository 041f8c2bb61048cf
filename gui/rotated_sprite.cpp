// Sprites drawn turned about their centre, for the race's racers and target and for the
// toolkit's rotated drop shadows.
#include "gui/vx.h"

namespace {
constexpr int kFixOne = 0x10000;  // 1.0 in Allegro's 16.16 fixed point
}

// What rotate_sprite does. Its inline header shifts the position left to make a fixed-point
// value, which is undefined behaviour in C++ for a negative position (a sprite hanging off the
// left or top edge); here the position is scaled by multiplication instead.
void VX_DrawRotatedSprite(BITMAP *target, BITMAP *sprite, int x, int y, unsigned char angle) {
  const int half_w = sprite->w * (kFixOne / 2);
  const int half_h = sprite->h * (kFixOne / 2);
  target->vtable->pivot_scaled_sprite_flip(target, sprite, x * kFixOne + half_w, y * kFixOne + half_h, half_w,
                                           half_h, itofix(angle), kFixOne, FALSE);
}
