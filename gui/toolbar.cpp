// The toolbar: a small floating window with a title bar to drag it by, a row of icon buttons and
// an optional caption. The modal dialogs and the document viewer's "Done" bar are toolbars.
#include "gui/vx.h"
#include "gui/widget_input.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kButtonPitch = 22;  // an 18-pixel button and 4 pixels of gap
constexpr int kSlideStep = 3;     // pixels per frame when sliding back from a screen edge

enum HintKind { kHintNone, kHintDrag, kHintLocked, kHintPosition };

char kEmpty[] = "";

// A title that could not be copied is shown empty; it must never be freed.
void FreeTitle(VX_Toolbar *t) {
  if (t->title != kEmpty) std::free(t->title);
  t->title = kEmpty;
}

void KeepOnScreen(VX_Toolbar *t) {
  if (t->x + t->width >= SCREEN_W) t->x = SCREEN_W - t->width - 1;
  if (t->x < 0) t->x = 0;
  if (t->y + t->height >= SCREEN_H) t->y = SCREEN_H - t->height - 1;
  if (t->y < 0) t->y = 0;
}

// A toolbar hanging off an edge slides back while the pointer rests on that edge beside it.
void SlideFromEdges(VX_Toolbar *t, int th) {
  if (VX_MouseIn(0, t->y, 1, t->y + th + 26) && t->x < 0)
    t->x += kSlideStep;
  else if (VX_MouseIn(SCREEN_W - 2, t->y, SCREEN_W - 1, t->y + th + 26) && t->x + t->width > SCREEN_W)
    t->x -= kSlideStep;
  if (VX_MouseIn(0, 0, SCREEN_W - 1, 1) && t->y < 0)
    t->y += kSlideStep;
  else if (VX_MouseIn(0, SCREEN_H - 2, SCREEN_W - 1, SCREEN_H - 1) && t->y + t->height > SCREEN_H)
    t->y -= kSlideStep;
}

// The title bar, the part of the toolbar that drags it.
VxRect TitleBar(const VX_Toolbar *t, int th) {
  return VxRect{t->x + 1, t->y + 1, t->x + t->width - 1, t->y + th + 2};
}

// Follows the pointer's frame-to-frame movement while the left button is held on the title bar.
HintKind Drag(VX_Toolbar *t, int th) {
  if (t->locked) return vx_pointer_over(TitleBar(t, th)).held ? kHintLocked : kHintNone;

  HintKind hint = kHintNone;
  if (!mouse_b) t->dragging = 0;
  if (t->dragging) {
    t->x += mouse_x - t->drag_anchor_x;
    t->y += mouse_y - t->drag_anchor_y;
    hint = kHintPosition;
  }
  // Tested where the bar is now, after this frame's move.
  const VxPointer title = vx_pointer_over(TitleBar(t, th));
  if (title.held) {
    t->dragging = 1;
    t->drag_anchor_x = mouse_x;
    t->drag_anchor_y = mouse_y;
  } else if (title.hover) {
    hint = kHintDrag;
  } else {
    t->dragging = 0;
  }
  return hint;
}

// Roll-up option: returns false when only the title box (or nothing) is shown this frame.
bool ShowFull(VX_Toolbar *t, int th) {
  if (!t->roll_up) return true;
  if (t->rolled_up) {
    const int tw = text_length(font, t->title) + 2;
    if (vx_pointer_over(VxRect{t->x, t->y, t->x + tw, t->y + th + 2}).hover) {
      t->rolled_up = 0;
      t->x = t->home_x;
      t->y = t->home_y;
      return true;
    }
    if (t->x < 0) t->x = 0;
    if (t->y < 0) t->y = 0;
    if (t->x + tw > SCREEN_W - 1) t->x = SCREEN_W - tw - 1;
    if (t->y + th + 2 > SCREEN_H - 1) t->y = SCREEN_H - th - 3;
    VX_DrawRaisedPanel(VX_DoubleBuffer, t->x, t->y, t->x + tw, t->y + th + 2);
    textout_ex(VX_DoubleBuffer, font, t->title, t->x + 1, t->y + 1, VX_ColShadow, -1);
    return false;
  }
  if (vx_pointer_over(VxRect{t->x, t->y, t->x + t->width, t->y + t->height}).hover) return true;
  t->rolled_up = 1;
  return false;
}

// A setter's text formatted and copied; null, with a log record naming the setter, when the copy
// cannot be made.
__attribute__((format(printf, 3, 0))) char *FormatCopy(const char *setter, const char *what, const char *format,
                                                       va_list args) {
  char text[256];
  vsnprintf(text, sizeof text, format, args);
  char *copy = VX_CopyText(text);
  if (!copy) VX_LogError("%s: Unable to allocate buffer for %s: \"%s\".", setter, what, text);
  return copy;
}

// Draws the panel, title bar, title and caption; false when the temporary bitmap cannot be made.
bool DrawFrame(VX_Toolbar *t, int th) {
  BITMAP *panel = create_bitmap(t->width, t->height);
  if (!panel) {
    VX_LogError("VX_DoToolbar: Unable to create temporary background bitmap (%d by %d).", t->width, t->height);
    return false;
  }
  VX_DrawRaisedPanel(panel, 0, 0, t->width - 1, t->height - 1);
  VX_DrawFilledBevel(panel, 1, 1, t->width - 2, th + 2, VX_ColTitleFace, VX_ColTitleLight, VX_ColTitleDark);
  textout_ex(panel, font, t->title, 3, 1, VX_ColToolbarTitle, -1);
  if (t->has_caption)
    textout_ex(panel, font, t->caption, kButtonPitch * t->button_count + 2, th + 4, VX_ColToolbarCaption, -1);
  blit(panel, VX_DoubleBuffer, 0, 0, t->x, t->y, t->width, t->height);
  destroy_bitmap(panel);
  return true;
}

}  // namespace

void VX_CreateToolbar(VX_Toolbar *t, int x, int y, int locked) {
  t->buttons = nullptr;
  t->title = VX_CopyText("Toolbar");
  if (!t->title) {
    VX_LogError("VX_CreateToolbar: Unable to allocate buffer for default toolbar title: \"%s\".", "Toolbar");
    t->title = kEmpty;
  }
  t->caption = nullptr;
  t->x = x;
  t->y = y;
  t->width = 0;
  t->height = text_height(font) + 30;
  t->button_count = 0;
  t->locked = locked ? 1 : 0;
  t->has_caption = 0;
  t->dragging = 0;
  t->drag_anchor_x = t->drag_anchor_y = 0;
  t->roll_up = 0;
  t->rolled_up = 1;
  t->home_x = x;
  t->home_y = y;
}

void VX_AddToolbarButtonEx(VX_Toolbar *t, const char *caption, BITMAP *icon, int key, int separator) {
  VX_Button *grown =
      static_cast<VX_Button *>(std::realloc(t->buttons, sizeof(VX_Button) * (t->button_count + 1)));
  if (!grown) {
    VX_LogError("VX_AddToolbarButton: Unable to allocate button object");
    return;
  }
  t->buttons = grown;
  // The layout sets the real position; a button that cannot be made is not counted.
  if (!VX_CreateButtonEx(&t->buttons[t->button_count], caption, icon, 1, 1, key, separator)) return;
  t->button_count++;
  t->width = kButtonPitch * t->button_count + 4;
  KeepOnScreen(t);
  t->home_x = t->x;
  t->home_y = t->y;
}

void VX_AddToolbarButton(VX_Toolbar *t, const char *caption, const char *glyph_name, int key) {
  BITMAP *glyph = nullptr;
  if (glyph_name) {
    glyph = VX_LoadGlyph(glyph_name);
    if (!glyph)
      VX_LogError("VX_AddToolbarButton: Unable to load glyph entry \"%s\" when creating \"%s\" button.", glyph_name,
                  caption ? caption : "");
  }
  const int separator = glyph_name && std::strcmp(glyph_name, VX_SEPARATOR_GLYPH) == 0;
  VX_AddToolbarButtonEx(t, caption, glyph, key, separator);
  if (glyph) destroy_bitmap(glyph);
}

void VX_SetToolbarTitle(VX_Toolbar *t, const char *format, ...) {
  va_list args;
  va_start(args, format);
  VX_SetToolbarTitleV(t, format, args);
  va_end(args);
}

void VX_SetToolbarTitleV(VX_Toolbar *t, const char *format, va_list args) {
  char *copy = FormatCopy("VX_SetToolbarTitle", "toolbar title", format, args);
  FreeTitle(t);
  if (copy) t->title = copy;
}

void VX_SetToolbarCaption(VX_Toolbar *t, const char *format, ...) {
  va_list args;
  va_start(args, format);
  VX_SetToolbarCaptionV(t, format, args);
  va_end(args);
}

void VX_SetToolbarCaptionV(VX_Toolbar *t, const char *format, va_list args) {
  char *copy = FormatCopy("VX_SetToolbarCaption", "caption", format, args);
  if (t->has_caption) std::free(t->caption);
  t->caption = copy;
  t->has_caption = copy != nullptr;
}

void VX_LayoutToolbar(VX_Toolbar *t) {
  const int th = text_height(font);
  for (int i = 0; i < t->button_count; i++) {
    t->buttons[i].x = t->x + 2 + kButtonPitch * i;
    t->buttons[i].y = t->y + th + 4;
  }
  int width = kButtonPitch * t->button_count + 4;
  if (t->has_caption) width += text_length(font, t->caption) + 2;
  const int title_width = text_length(font, t->title) + 6;
  t->width = width > title_width ? width : title_width;
}

void VX_CentreToolbar(VX_Toolbar *t) {
  VX_LayoutToolbar(t);
  t->x = (SCREEN_W - t->width) / 2;
  t->y = (SCREEN_H - t->height) / 2;
}

int VX_DoToolbar(VX_Toolbar *t) {
  const int th = text_height(font);
  if (!ShowFull(t, th)) return -1;  // no button ran, so none can have fired this frame

  if (!mouse_b) SlideFromEdges(t, th);
  const HintKind hint = Drag(t, th);
  VX_LayoutToolbar(t);
  if (!DrawFrame(t, th)) return -1;

  for (int i = t->button_count - 1; i >= 0; i--) VX_DoButton(&t->buttons[i]);
  for (int i = 0; i < t->button_count; i++)
    if (t->buttons[i].activated) return i;

  switch (hint) {
    case kHintDrag: VX_ShowHint(mouse_x + 15, t->y + 15, "Drag"); break;
    case kHintLocked: VX_ShowHint(mouse_x + 15, t->y + 15, "This toolbar can not be dragged!"); break;
    case kHintPosition: VX_ShowHint(mouse_x + 15, t->y + 15, "%d, %d", t->x, t->y); break;
    case kHintNone: break;
  }
  return -1;
}

void VX_DestroyToolbar(VX_Toolbar *t) {
  for (int i = 0; i < t->button_count; i++) VX_DestroyButton(&t->buttons[i]);
  t->button_count = 0;
  std::free(t->buttons);
  t->buttons = nullptr;
  FreeTitle(t);
  t->title = nullptr;
  if (t->has_caption) std::free(t->caption);
  t->caption = nullptr;
  t->has_caption = 0;
}
