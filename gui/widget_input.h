// Input steps the widgets share, so the press logic lives in one place: a mouse press that counts
// only when released over the widget, and the shortcut key that must go up, down and up again.
#ifndef VX_WIDGET_INPUT_H
#define VX_WIDGET_INPUT_H

#include "gui/vx.h"

// Waits, without drawing, while the left mouse button stays down. Returns 1 when it is released
// with the pointer still inside (x1, y1)-(x2, y2), 0 as soon as the pointer leaves the rectangle.
// Allegro updates the mouse state in the background while we wait.
inline int vx_hold_until_release(int x1, int y1, int x2, int y2) {
  for (;;) {
    if (mouse_needs_poll()) poll_mouse();
    if (!VX_MouseIn(x1, y1, x2, y2)) return 0;
    if (!(mouse_b & 1)) return 1;
    rest(1);
  }
}

// Key codes that index Allegro's key[] array; the mouse codes below 0 are names only.
inline bool vx_is_scancode(int code) { return code > 0 && code < KEY_MAX; }

// One step of a button's shortcut: returns 1 on the call after the key went up again after a
// press. A key already held when the button was made must first be released once.
inline int vx_shortcut_step(VX_Button *b) {
  const bool down = key[b->key] != 0;
  if (b->key_release_first) {
    if (!down) b->key_release_first = 0;
    return 0;
  }
  if (!b->key_pressed) {
    if (down) b->key_pressed = 1;
    return 0;
  }
  if (b->key_awaiting_release) {
    if (!down) b->key_awaiting_release = 0;
    return 0;
  }
  b->key_release_first = 0;
  b->key_awaiting_release = 1;
  b->key_pressed = 0;
  clear_keybuf();
  return 1;
}

#endif
