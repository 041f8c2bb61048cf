// A widget's view: a sub-bitmap of the double buffer over the widget's box, so what is drawn
// into it is clipped to the box.
#ifndef VX_WIDGET_VIEW_H
#define VX_WIDGET_VIEW_H

#include "gui/vx.h"

// Null when the box has no area or its top-left corner lies off the double buffer (a sub-bitmap
// there would reach outside its parent); Allegro trims a box that overhangs the right or bottom.
inline BITMAP *vx_create_view(int x, int y, int width, int height) {
  if (!VX_DoubleBuffer || width <= 0 || height <= 0) return nullptr;
  if (x < 0 || y < 0 || x >= VX_DoubleBuffer->w || y >= VX_DoubleBuffer->h) return nullptr;
  return create_sub_bitmap(VX_DoubleBuffer, x, y, width, height);
}

#endif
