// The scroll bar: a trough with a thumb showing the caller's integer; holding the left button
// anywhere in the trough moves the thumb's centre to the pointer, one update per frame.
#include "gui/vx.h"
#include "gui/widget_input.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMinThumb = 10;
constexpr int kDefaultThumb = 16;  // replaces a thumb as long as the bar itself

int BarLength(const VX_ScrollBar *b) { return b->vertical ? b->height : b->width; }

int ThumbLength(const VX_ScrollBar *b, int length) {
  int t;
  if (b->thumb_size == -1 && b->page_size != -1) {
    int range = b->maximum - b->minimum + 1;
    if (range == 0) range = 1;
    const float f = static_cast<float>(static_cast<double>(b->page_size) / range * 100);
    t = static_cast<int>(length * (f / 100.0f));
  } else {
    t = b->thumb_size;
  }
  return t < kMinThumb ? kMinThumb : t;
}

}  // namespace

void VX_CreateScrollBar(VX_ScrollBar *b, const char *caption, int x, int y, int width, int height, int minimum,
                        int maximum, int vertical, int thumb_size, int *value, int page_size) {
  b->caption = VX_CopyText(caption);
  if (caption && !b->caption)
    VX_LogError("VX_CreateScrollBar: Unable to allocate buffer for caption: \"%s\".", caption);
  b->x = x;
  b->y = y;
  b->width = width;
  b->height = height;
  b->minimum = minimum;
  b->maximum = maximum;
  b->value = value;
  b->vertical = vertical ? 1 : 0;
  b->thumb_size = thumb_size;
  b->page_size = page_size;
  if (thumb_size != -1 && thumb_size >= BarLength(b)) b->thumb_size = kDefaultThumb;
}

void VX_DoScrollBar(BITMAP *target, VX_ScrollBar *b) {
  const int x = b->x, y = b->y, w = b->width, h = b->height;
  const VxPointer pointer = vx_pointer_over(VxRect{x, y, x + w, y + h});
  VX_DrawFilledBevel(target, x, y, x + w, y + h, VX_ColScrollFace, VX_ColScrollLight, VX_ColScrollDark);
  if (b->maximum < 1 || !b->value) return;  // an empty range shows only the trough

  const int length = BarLength(b);
  const int t = ThumbLength(b, length);
  if (b->caption) VX_TextPrintf(target, x, y + h + 2, VX_ColShadow, "%s - %d", b->caption, *b->value);

  const int offset = static_cast<int>(static_cast<long long>(length - t) * *b->value / b->maximum);
  if (b->vertical)
    VX_DrawFilledBevel(target, x, y + offset, x + w, y + offset + t, VX_ColTitleFace, VX_ColTitleLight,
                       VX_ColTitleDark);
  else
    VX_DrawFilledBevel(target, x + offset, y, x + offset + t, y + h, VX_ColTitleFace, VX_ColTitleLight,
                       VX_ColTitleDark);

  if (pointer.held) {
    // A thumb filling the whole trough leaves nowhere to move: the value stays.
    if (length - t <= 0) return;
    const int p = (b->vertical ? mouse_y - y : mouse_x - x) - t / 2;
    const int percent = static_cast<int>(static_cast<long long>(p) * 100 / (length - t));
    float v = static_cast<float>(b->maximum) * percent / 100.0f;
    if (v > b->maximum)
      v = static_cast<float>(b->maximum);
    else if (v < b->minimum)
      v = static_cast<float>(b->minimum);
    *b->value = static_cast<int>(v);
  } else if (pointer.hover && b->caption) {
    VX_ShowHint(mouse_x + 10, y + h + 10, "Click to adjust %s", b->caption);
  }
}

void VX_DestroyScrollBar(VX_ScrollBar *b) {
  std::free(b->caption);
  b->caption = nullptr;
}
