// The input step every widget shares, so the press logic lives in one place. Each VX_Do* reads
// as the same recipe: work out the widget's rectangle, run vx_pointer_over on it, draw (from
// the state as it was before this frame's input), then act on what the pointer did and report.
// A button completes a press with vx_hold_until_release; its shortcut key runs vx_shortcut_step.
#ifndef VX_WIDGET_INPUT_H
#define VX_WIDGET_INPUT_H

#include "gui/vx.h"

// A widget's rectangle, both corners inclusive, as VX_MouseIn takes them.
struct VxRect {
  int x1, y1, x2, y2;
};

// What the pointer does to one rectangle in this frame.
struct VxPointer {
  bool hover;  // the pointer is inside
  bool held;   // ... and the left button is down
};

inline VxPointer vx_pointer_over(VxRect r) {
  const bool hover = VX_MouseIn(r.x1, r.y1, r.x2, r.y2) != 0;
  return VxPointer{hover, hover && (mouse_b & 1)};
}

// Waits, without drawing, while the left mouse button stays down. Returns 1 when it is released
// with the pointer still inside the rectangle, 0 as soon as the pointer leaves it.
// Allegro updates the mouse state in the background while we wait.
inline int vx_hold_until_release(VxRect r) {
  for (;;) {
    if (mouse_needs_poll()) poll_mouse();
    if (!VX_MouseIn(r.x1, r.y1, r.x2, r.y2)) return 0;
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
