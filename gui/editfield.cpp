// The one-line text edit field, and the focus table through which fields share the keyboard:
// Tab moves to the next taken slot, a click takes the focus.
#include "gui/vx.h"
#include "gui/widget_input.h"
#include "gui/widget_view.h"

#include <cstdlib>
#include <cstring>

namespace {

int TextLength(const VX_EditField *f) { return static_cast<int>(std::strlen(f->text)); }

// Width in pixels of characters [from, to) of the text, or -1 when no copy can be made.
int SpanWidth(const char *text, int from, int to) {
  char *part = static_cast<char *>(std::malloc(to - from + 1));
  if (!part) return -1;
  std::memcpy(part, text + from, to - from);
  part[to - from] = '\0';
  const int width = text_length(font, part);
  std::free(part);
  return width;
}

bool IsPassedOn(int scancode) {
  return (scancode >= KEY_F1 && scancode <= KEY_ESC) || scancode == KEY_ENTER || scancode == KEY_UP ||
         scancode == KEY_DOWN;
}

void HandleKey(VX_EditField *f, int len) {
  const int k = readkey();
  const int scancode = k >> 8;
  const int c = k & 0xff;
  if (IsPassedOn(scancode)) {
    simulate_keypress(k);  // for the field's owner (Enter, Escape, ...)
    return;
  }
  switch (scancode) {
    case KEY_BACKSPACE:
      if (f->cursor > 0) VX_DeleteChar(f->text, --f->cursor);
      break;
    case KEY_TAB: VX_FocusNext(); break;
    case KEY_LEFT:
      if (f->cursor > 0) f->cursor--;
      break;
    case KEY_RIGHT:
      if (f->cursor < len) f->cursor++;
      break;
    default:
      if (len < f->max_length && c != 0) VX_InsertChar(f->text, c, f->cursor++);
      break;
  }
}

}  // namespace

int VX_AllocFocusId(void) {
  for (int id = 0; id < VX_FOCUS_SLOTS; id++) {
    if (!VX_FocusSlots[id]) {
      VX_FocusSlots[id] = 1;
      return id;
    }
  }
  return 0;  // table full: share slot 0 rather than fail
}

void VX_ReleaseFocusId(int id) {
  if (id >= 0 && id < VX_FOCUS_SLOTS) VX_FocusSlots[id] = 0;
}

void VX_FocusNext(void) {
  const int current = VX_CurrentFocus;
  for (int step = 1; step < VX_FOCUS_SLOTS; step++) {
    const int id = (current + step) % VX_FOCUS_SLOTS;
    if (VX_FocusSlots[id]) {
      VX_CurrentFocus = static_cast<unsigned char>(id);
      return;
    }
  }
}

void VX_InsertChar(char *s, int c, int pos) {
  const size_t len = std::strlen(s);
  if (pos < 0) pos = 0;
  if (static_cast<size_t>(pos) > len) pos = static_cast<int>(len);  // append rather than skip the terminator
  std::memmove(s + pos + 1, s + pos, len - pos + 1);
  s[pos] = static_cast<char>(c);
}

void VX_DeleteChar(char *s, int pos) {
  const size_t len = std::strlen(s);
  if (pos < 0 || static_cast<size_t>(pos) >= len) return;  // nothing after the terminator to pull in
  std::memmove(s + pos, s + pos + 1, len - pos);
}

void VX_CreateEditField(VX_EditField *f, char *text, const char *label, int x, int y, int width, int max_length) {
  f->text = text;
  f->x = x;
  f->y = y;
  f->max_length = max_length < 0 ? 0 : max_length;
  f->focus_id = static_cast<unsigned char>(VX_AllocFocusId());
  f->read_only = 0;
  f->show_count = 0;
  f->label = VX_CopyText(label);  // a label that cannot be copied is dropped

  if (width == -1) width = VX_DigitsWidth(font, f->max_length + 1);
  if (x + width > SCREEN_W - 20) width = SCREEN_W - 20 - x;  // end 20 pixels before the edge
  f->width = width;
  f->height = text_height(font) + 2;
  f->cursor = TextLength(f);
  f->scroll = 0;
  // A box that cannot lie on the screen has no view; it still edits, it just shows nothing.
  f->view = vx_create_view(x, y, width, f->height);
}

void VX_DoEditField(VX_EditField *f) {
  const VxPointer pointer = vx_pointer_over(VxRect{f->x, f->y, f->x + f->width, f->y + f->height});
  const int th = text_height(font);
  const int len = TextLength(f);
  // The caller may have shortened the text since the last frame.
  if (f->cursor > len) f->cursor = len;
  if (f->scroll > len) f->scroll = len;
  if (f->cursor < 0) f->cursor = 0;
  if (f->scroll < 0) f->scroll = 0;

  if (f->view) VX_DrawSunkenBox(f->view, 0, 0, f->width, f->height);
  if (f->label) {
    textout_ex(VX_DoubleBuffer, font, f->label, f->x, f->y - th - 1, VX_ColShadow, -1);
    if (f->show_count)
      VX_TextPrintf(VX_DoubleBuffer, f->x, f->y + th + 10, VX_ColShadow, "%d character(s) (%d max)", len,
                    f->max_length);
  }

  // The view glides toward the cursor one character per frame rather than jumping.
  int cx = 0;
  if (f->cursor < f->scroll) {
    f->scroll--;
  } else {
    cx = SpanWidth(f->text, f->scroll, f->cursor);
    if (cx < 0) return;
    if (cx > f->width) f->scroll++;
  }
  if (f->view)
    textout_ex(f->view, font, f->text + f->scroll, 1, 1, f->read_only ? VX_ColEditTextDimmed : VX_ColEditText, -1);

  if (pointer.held) VX_CurrentFocus = f->focus_id;  // a click takes the focus
  if (VX_CurrentFocus != f->focus_id || f->read_only) return;

  VX_DrawTextCursor(VX_DoubleBuffer, f->x + cx + 1, f->y + 1, VX_ColEditText);
  if (keypressed()) HandleKey(f, len);
}

void VX_DestroyEditField(VX_EditField *f) {
  f->text = nullptr;
  VX_ReleaseFocusId(f->focus_id);
  std::free(f->label);
  f->label = nullptr;
  if (f->view) destroy_bitmap(f->view);
  f->view = nullptr;
}
