// Stateless drawing shared by the widgets and the game, in the toolkit's colours.
#include "gui/vx.h"

#include <cstdarg>
#include <cstdio>

void VX_TextPrintf(BITMAP *bmp, int x, int y, int colour, const char *format, ...) {
  va_list args;
  va_start(args, format);
  VX_TextPrintfV(bmp, x, y, colour, format, args);
  va_end(args);
}

void VX_TextPrintfV(BITMAP *bmp, int x, int y, int colour, const char *format, va_list args) {
  char text[512];
  // Output is cut at 511 characters.
  vsnprintf(text, sizeof text, format, args);
  _textmode = -1;  // Allegro's old-style text calls draw over a transparent background from here on too
  textout_ex(bmp, font, text, x, y, colour, -1);  // -1: transparent text background
}

void VX_FillTrans(BITMAP *bmp, int x1, int y1, int x2, int y2, int colour) {
  // Transparent mode blends the fill with what lies beneath; solid_mode then restores opaque
  // drawing for every later call.
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  rectfill(bmp, x1, y1, x2, y2, colour);
  solid_mode();
}

void VX_DarkenBitmap(BITMAP *bmp) { VX_FillTrans(bmp, 0, 0, bmp->w, bmp->h, VX_ColDim); }

int VX_MouseIn(int x1, int y1, int x2, int y2) {
  // Both edges count as inside the rectangle.
  return x1 <= mouse_x && mouse_x <= x2 && y1 <= mouse_y && mouse_y <= y2;
}

void VX_DrawBevel(BITMAP *bmp, int x1, int y1, int x2, int y2, int light, int dark) {
  // The top and left edges are light and the bottom and right edges dark. The top-right corner
  // pixel belongs to the light top line, the bottom-left to the light left line, and the
  // bottom-right to the dark right line.
  hline(bmp, x1, y1, x2, light);
  hline(bmp, x1 + 1, y2, x2 - 1, dark);
  vline(bmp, x2, y1 + 1, y2, dark);
  vline(bmp, x1, y1 + 1, y2, light);
}

void VX_DrawFilledBevel(BITMAP *bmp, int x1, int y1, int x2, int y2, int fill, int light, int dark) {
  // The fill is inset by one pixel so the bevel frames it without overdrawing.
  rectfill(bmp, x1 + 1, y1 + 1, x2 - 1, y2 - 1, fill);
  VX_DrawBevel(bmp, x1, y1, x2, y2, light, dark);
}

void VX_DrawRaisedPanel(BITMAP *bmp, int x1, int y1, int x2, int y2) {
  VX_DrawFilledBevel(bmp, x1, y1, x2, y2, VX_ColPanelFace, VX_ColPanelLight, VX_ColPanelDark);
}

void VX_DrawTitledPanel(BITMAP *bmp, int x1, int y1, int x2, int y2, const char *title) {
  const int h = text_height(font);
  // The title bar runs from y1 to y1 + h + 2, and the body starts one row below it.
  VX_DrawFilledBevel(bmp, x1, y1, x2, y1 + h + 2, VX_ColTitleFace, VX_ColTitleLight, VX_ColTitleDark);
  VX_DrawRaisedPanel(bmp, x1, y1 + h + 3, x2, y2);
  // Titles are our own captions, drawn literally: a "%" in one must not be read as a directive.
  VX_TextPrintf(bmp, x1 + 2, y1 + 1, VX_ColTitleText, "%s", title);
}

void VX_DrawSunkenBox(BITMAP *bmp, int x, int y, int width, int height) {
  // Because the bevel is drawn at x + width, the box covers width + 1 pixels across, and likewise
  // down.
  rectfill(bmp, x + 1, y + 1, x + width - 1, y + height - 1, VX_ColFieldFill);
  VX_DrawBevel(bmp, x, y, x + width, y + height, VX_ColFieldTop, VX_ColFieldBottom);
}

void VX_DrawTextCursor(BITMAP *bmp, int x, int y, int colour) {
  // The cursor is 3 pixels wide and two pixels taller than the text, and is drawn only on frames
  // where VX_TimerPhase(2) is nonzero.
  if (VX_TimerPhase(2)) rectfill(bmp, x, y, x + 2, y + text_height(font) + 1, colour);
}

int VX_DigitsWidth(FONT *f, int count) {
  // The width of count zeros, with count kept within 0 to 259: a count of 5 measures "00000".
  char digits[260];
  if (count < 0) count = 0;
  if (count > static_cast<int>(sizeof digits) - 1) count = sizeof digits - 1;
  for (int i = 0; i < count; i++) digits[i] = '0';
  digits[count] = '\0';
  return text_length(f, digits);
}
