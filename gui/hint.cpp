// Hints are queued by widgets during a frame and drawn on top of it by VX_Present, so a hint
// lives exactly one presented frame.
#include "gui/vx.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Hints are queued in this array, which grows by one entry for each hint.
VX_Hint *VX_Hints = nullptr;
int VX_HintCount = 0;

void VX_ShowHint(int x, int y, const char *format, ...) {
  va_list args;
  va_start(args, format);
  VX_ShowHintV(x, y, format, args);
  va_end(args);
}

void VX_ShowHintV(int x, int y, const char *format, va_list args) {
  char text[256];
  // Hint text is cut at 255 characters.
  vsnprintf(text, sizeof text, format, args);
  VX_Hint *grown = static_cast<VX_Hint *>(std::realloc(VX_Hints, (VX_HintCount + 1) * sizeof(VX_Hint)));
  if (!grown) {
    VX_LogError("VX_ShowHint: Unable to allocate hint object");
    // When the array cannot grow, every queued hint is dropped along with it.
    VX_ClearHints();
    return;
  }
  VX_Hints = grown;
  char *copy = VX_CopyText(text);
  if (!copy) return;  // this hint is dropped; earlier ones stay
  VX_Hints[VX_HintCount] = VX_Hint{copy, x, y};
  VX_HintCount++;
}

void VX_DrawHint(BITMAP *target, int x, int y, const char *text) {
  const int w = text_length(font, text) + 4;
  const int h = text_height(font) + 4;
  // The box is moved left or up so that it ends before the screen edge, then held at 0, so a box
  // wider than the screen starts at its left edge.
  if (x + w >= SCREEN_W) x = SCREEN_W - w;
  if (y + h >= SCREEN_H) y = SCREEN_H - h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;

  BITMAP *box = create_bitmap(w, h);
  if (!box) {
    VX_LogError("VX_DrawHint: Unable to allocate hint bitmap for hint \"%s\"", text);
    return;
  }
  clear_to_color(box, VX_ColHintBack);
  textout_ex(box, font, text, 2, 2, VX_ColHintText, -1);
  // The shadow, offset by 5 pixels, is drawn first so that the box covers it.
  VX_DrawShadow(target, box, x + 5, y + 5, 0);
  draw_trans_sprite(target, box, x, y);
  destroy_bitmap(box);
}

void VX_DrawHints(BITMAP *target) {
  if (VX_HintCount <= 0) return;
  for (int i = 0; i < VX_HintCount; i++) VX_DrawHint(target, VX_Hints[i].x, VX_Hints[i].y, VX_Hints[i].text);
  VX_ClearHints();
}

void VX_ClearHints(void) {
  // When nothing is queued there is nothing to free, so a second call does nothing.
  if (VX_HintCount <= 0 && !VX_Hints) return;
  for (int i = 0; i < VX_HintCount; i++) std::free(VX_Hints[i].text);
  std::free(VX_Hints);
  VX_Hints = nullptr;
  VX_HintCount = 0;
}
