// Drop shadows: a translucent black silhouette of a sprite, rotated like the sprite, drawn with
// the toolkit's translucency.
#include "gui/vx.h"

namespace {

// Same-depth pixel copy rule for every colour depth: mask stays mask, anything else turns shadow.
template <typename Get, typename Put>
void Silhouette(BITMAP *sprite, BITMAP *shadow, Get get, Put put) {
  const unsigned mask = static_cast<unsigned>(VX_ColMask);
  const unsigned dark = static_cast<unsigned>(VX_ColShadow);
  for (int y = 0; y < sprite->h; y++)
    for (int x = 0; x < sprite->w; x++)
      put(shadow, x, y, static_cast<unsigned>(get(sprite, x, y)) == mask ? mask : dark);
}

void MakeSilhouette(BITMAP *sprite, BITMAP *shadow) {
  if (bitmap_color_depth(sprite) != bitmap_color_depth(shadow)) {
    // A sprite of another depth than the screen: compare through the generic accessors.
    Silhouette(sprite, shadow, getpixel, [](BITMAP *b, int x, int y, unsigned c) { putpixel(b, x, y, c); });
    return;
  }
  switch (bitmap_color_depth(sprite)) {
    case 8: Silhouette(sprite, shadow, _getpixel, [](BITMAP *b, int x, int y, unsigned c) { _putpixel(b, x, y, c); }); break;
    case 15: Silhouette(sprite, shadow, _getpixel15, [](BITMAP *b, int x, int y, unsigned c) { _putpixel15(b, x, y, c); }); break;
    case 16: Silhouette(sprite, shadow, _getpixel16, [](BITMAP *b, int x, int y, unsigned c) { _putpixel16(b, x, y, c); }); break;
    case 24: Silhouette(sprite, shadow, _getpixel24, [](BITMAP *b, int x, int y, unsigned c) { _putpixel24(b, x, y, c); }); break;
    default: Silhouette(sprite, shadow, _getpixel32, [](BITMAP *b, int x, int y, unsigned c) { _putpixel32(b, x, y, c); }); break;
  }
}

}  // namespace

void VX_DrawShadow(BITMAP *target, BITMAP *sprite, int x, int y, unsigned char angle) {
  BITMAP *shadow = create_bitmap(sprite->w, sprite->h);
  if (!shadow) {
    VX_LogError("VX_DrawShadow: Unable to create bitmap for shadow (%d by %d)", sprite->w, sprite->h);
    return;
  }
  MakeSilhouette(sprite, shadow);

  if (angle == 0) {
    draw_trans_sprite(target, shadow, x, y);
    destroy_bitmap(shadow);
    return;
  }

  int rw, rh;
  VX_RotatedSize(angle, sprite->w, sprite->h, &rw, &rh);
  BITMAP *rotated = create_bitmap(rw, rh);
  if (!rotated) {
    destroy_bitmap(shadow);
    return;
  }
  clear_to_color(rotated, VX_ColMask);
  const int dx = (rw - sprite->w) / 2;
  const int dy = (rh - sprite->h) / 2;
  VX_DrawRotatedSprite(rotated, shadow, dx, dy, angle);  // dx, dy may be negative
  draw_trans_sprite(target, rotated, x - dx, y - dy);
  destroy_bitmap(rotated);
  destroy_bitmap(shadow);
}
