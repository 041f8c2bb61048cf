// The play field, its speckled background and the target that the racers chase.
#include "game/field.h"

#include "game/game.h"
#include "gui/vx.h"

#include <algorithm>
#include <cstdlib>

BITMAP *PlayField = nullptr;
BITMAP *FieldBackground = nullptr;
int ScoreIconSize = 0;
int TargetX = 0;
int TargetY = 0;

namespace {
constexpr int kStripPadding = 4;
// Only columns this close to the right edge, and rows this close to the bottom, can turn brown.
constexpr int kBorderReachX = 210;
constexpr int kBorderReachY = 80;
constexpr int kShades = 40;
}  // namespace

int ScoreStripHeight(int sprite_h, int text_h) { return std::max(sprite_h, text_h) + kStripPadding; }

int CreatePlayField(BITMAP *double_buffer, int racer_h, int text_h) {
  ScoreIconSize = std::max(racer_h, text_h);
  const int strip = ScoreStripHeight(racer_h, text_h);
  if (!double_buffer || strip >= double_buffer->h) return 0;
  PlayField = create_sub_bitmap(double_buffer, 0, strip, double_buffer->w, double_buffer->h - strip);
  if (!PlayField) return 0;
  FieldBackground = create_bitmap(PlayField->w, PlayField->h);
  if (!FieldBackground) {
    destroy_bitmap(PlayField);
    PlayField = nullptr;
    return 0;
  }
  return 1;
}

void DestroyPlayField(void) {
  if (PlayField) destroy_bitmap(PlayField);
  if (FieldBackground) destroy_bitmap(FieldBackground);
  PlayField = FieldBackground = nullptr;
}

void FillFieldBackground(void) {
  const int w = FieldBackground->w;
  const int h = FieldBackground->h;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      // The draws happen in this exact order, so the pattern depends only on the field's size.
      bool border = x + std::rand() % kBorderReachX > w;
      if (!border) border = y + std::rand() % kBorderReachY > h;
      const int shade = std::rand() % kShades;
      const int colour = border ? makecol(157, 70 + shade, 7) : makecol(0, 100 + shade, 0);
      putpixel(FieldBackground, x, y, colour);
    }
  }
}

void PlaceTarget(void) {
  // The sprite was checked at start-up to be smaller than the field, so neither divisor is 0.
  TargetX = std::rand() % (PlayField->w - TargetSprite->w);
  TargetY = std::rand() % (PlayField->h - TargetSprite->h);
}

void DrawTarget(unsigned char spin) {
  VX_DrawShadow(PlayField, TargetSprite, TargetX + SHADOW_OFFSET, TargetY + SHADOW_OFFSET, spin);
  VX_DrawRotatedSprite(PlayField, TargetSprite, TargetX, TargetY, spin);
}

int BoxesTouch(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) {
  return ax2 >= bx1 && bx2 >= ax1 && ay2 >= by1 && by2 >= ay1;
}
