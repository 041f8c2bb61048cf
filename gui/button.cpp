// The push button: an 18 x 18 icon, an optional caption, a hover hint naming it and its shortcut,
// and activation on release over the button or by its shortcut key. Also the table of key names.
#include "gui/vx.h"
#include "gui/widget_input.h"

#include <cstdlib>
#include <cstring>

namespace {

// Names of scancodes 0 ... 126. The gaps (keypad, minus) are deliberate: those keys show "(none)".
constexpr const char *kNone = "(none)";
// Sized to KEY_MAX so every valid scancode has a slot; the assert below ties that size to the 127
// rows written here.
constexpr const char *kScancodeNames[KEY_MAX] = {
    kNone,                                                                  // 0
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "m",       // 1-13 (KEY_M is "m")
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",       // 14-26
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",                      // 27-36
    kNone, kNone, kNone, kNone, kNone, "5 (keypad)", kNone, kNone, kNone, kNone,  // 37-46
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",    // 47-58
    "Escape", "~", kNone, "=", "Back Space", "Tab", "{", "}", "Enter", ":",       // 59-68
    "\"", "\\", "/", "Comma", "Stop", "/", "Space",                               // 69-75
    "Insert", "Del", "Home", "End", "Page Up", "Page Down",                       // 76-81
    "Left Cursor", "Right Cursor", "Up Cursor", "Down Cursor",                    // 82-85
    kNone, "*", "-", "+", kNone, kNone, "Print Screen", "Pause",                  // 86-93
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,  // 94-104
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,         // 105-114
    "Left Shift", "Right Shift", "Left Control", "Right Control", "Alt", "Alt Gr",  // 115-120
    "Left Win", "Right Win", "Menu", "Scroll Lock", "Num Lock", "Caps Lock",        // 121-126
};
static_assert(KEY_MAX == 127, "the name table covers Allegro 4's 127 scancodes");

// The toolkit's mouse codes, -5 ... -2.
constexpr const char *kMouseNames[] = {"Mouse wheel down", "Mouse wheel up", "Mouse 2", "Mouse 1"};

// Releases only the icon; a caller that has also copied a key name frees it itself.
void Fail(VX_Button *b) {
  if (b->icon) destroy_bitmap(b->icon);
  b->icon = nullptr;
}

}  // namespace

const char *VX_KeyName(int key) {
  // The four mouse codes map by offset, so -5 is index 0. Code -1, other negatives and anything at
  // or past KEY_MAX read as "(none)".
  if (key >= -5 && key <= -2) return kMouseNames[key + 5];
  if (key >= 0 && key < KEY_MAX && kScancodeNames[key]) return kScancodeNames[key];
  return kNone;
}

int VX_CreateButtonEx(VX_Button *b, const char *caption, BITMAP *icon, int x, int y, int key, int separator) {
  // Every field is set before any step that can fail, so a failed create leaves null pointers that
  // VX_DestroyButton frees nothing for.
  b->x = x;
  b->y = y;
  b->caption = nullptr;
  b->icon = nullptr;
  b->key = key;
  b->key_name = nullptr;
  b->enabled = 1;
  b->style = BUTTON_ICON;
  b->key_release_first = 1;
  b->key_awaiting_release = 1;
  b->key_pressed = 0;
  b->width = b->height = VX_GLYPH_SIZE;
  b->icon_dx = b->icon_dy = 0;
  b->caption_dx = b->caption_dy = 0;
  b->activated = 0;
  // From here on, a null caption is treated as empty for both logging and copying.
  if (!caption) caption = "";

  if (icon) {
    b->icon = create_bitmap(VX_GLYPH_SIZE, VX_GLYPH_SIZE);
    if (!b->icon) {
      VX_LogError("VX_CreateButton: Unable to create icon bitmap");
      return 0;
    }
    // The given icon is scaled into a private 18 x 18 copy, so the caller keeps its own bitmap.
    stretch_blit(icon, b->icon, 0, 0, icon->w, icon->h, 0, 0, VX_GLYPH_SIZE, VX_GLYPH_SIZE);
  } else {
    if (separator) {
      VX_LogError("VX_CreateButtonEx: Seperator buttons must have a bitmap");  // the log's own spelling
      return 0;
    }
    b->icon = create_bitmap(VX_GLYPH_SIZE, VX_GLYPH_SIZE);
    if (!b->icon) {
      VX_LogError("VX_CreateButton: Unable to create default icon bitmap");
      return 0;
    }
    clear_to_color(b->icon, VX_ColMask);  // the default icon: an empty blue square
    rect(b->icon, 0, 0, VX_GLYPH_SIZE - 1, VX_GLYPH_SIZE - 1, VX_ColBanner);
  }

  // A separator keeps only its icon: no caption or key name is copied, and VX_DoButton never
  // activates it.
  if (separator) {
    b->style = BUTTON_SEPARATOR;
    return 1;
  }
  if (key != KEY_NONE) {
    b->key_name = VX_CopyText(VX_KeyName(key));
    if (!b->key_name) {
      VX_LogError("VX_CreateButton: Unable to allocate memory for shortcut key name: \"%s\" button.", caption);
      // At this point only the icon exists, so it is the only thing released.
      Fail(b);
      return 0;
    }
  }
  b->caption = VX_CopyText(caption);
  if (!b->caption) {
    VX_LogError(
        "VX_CreateButton: Unable to allocate memory for caption: \"%s\" button (note this button has no "
        "shortcut key).",
        caption);
    Fail(b);
    // The key name copied above is released too, so a failed create holds no memory.
    std::free(b->key_name);
    b->key_name = nullptr;
    return 0;
  }
  return 1;
}

int VX_CreateButton(VX_Button *b, const char *caption, const char *glyph_name, int x, int y, int key) {
  BITMAP *glyph = nullptr;
  if (glyph_name) {
    // The loaded glyph is only the source for the copy made in VX_CreateButtonEx, and it is
    // destroyed once that returns, whether or not the create succeeded.
    glyph = VX_LoadGlyph(glyph_name);
    if (!glyph) {
      VX_LogError("VX_CreateButton: Unable to load glyph entry \"%s\" when creating \"%s\" button.", glyph_name,
                  caption ? caption : "");
      return 0;
    }
  }
  // A null glyph name never marks a separator.
  const int separator = glyph_name && std::strcmp(glyph_name, VX_SEPARATOR_GLYPH) == 0;
  const int made = VX_CreateButtonEx(b, caption, glyph, x, y, key, separator);
  if (glyph) destroy_bitmap(glyph);
  return made;
}

void VX_SetButtonSize(VX_Button *b, int width, int height) {
  const int th = text_height(font);
  const int tw = text_length(font, b->caption ? b->caption : "");
  // Width -1 fits the caption: 18 for the icon, 2 between, and 2 of margin. Example: a 40-pixel
  // caption gives width 62, icon_dx 1 and caption_dx 21.
  b->width = width == -1 ? tw + 22 : width;
  if (height == -1) {
    height = th + 2;
    // An automatic height never drops below 20, so an 8-pixel font still gets icon_dy 1 and
    // caption_dy 6.
    if (height < 20) height = 20;
  }
  b->height = height;
  // The 18-pixel icon and the caption, 2 pixels apart, are centred as one group.
  b->icon_dx = (b->width - (tw + 20)) / 2;
  b->caption_dx = b->icon_dx + 20;
  b->icon_dy = (b->height - VX_GLYPH_SIZE) / 2;
  b->caption_dy = (b->height - th) / 2;
  b->style = BUTTON_CAPTIONED;
}

int VX_DoButton(VX_Button *b) {
  const VxRect box = {b->x, b->y, b->x + b->width, b->y + b->height};
  const VxPointer pointer = vx_pointer_over(box);
  // Separators never count as hot, so they never shift, show a hint or get a bevel.
  const bool hot = pointer.hover && b->style != BUTTON_SEPARATOR;

  // Under the pointer the whole button shifts one pixel right and down: it looks pressed in.
  const int x = b->x + (hot ? 1 : 0);
  const int y = b->y + (hot ? 1 : 0);
  BITMAP *bmp = VX_DoubleBuffer;
  // A disabled button under the pointer still shifts and shows its hint, but it keeps the plain
  // face colour.
  rectfill(bmp, x, y, x + b->width, y + b->height, hot && b->enabled ? VX_ColButtonFaceHot : VX_ColButtonFace);
  if (b->icon) draw_sprite(bmp, b->icon, x + b->icon_dx, y + b->icon_dy);
  if (b->style == BUTTON_CAPTIONED && b->caption)
    textout_ex(bmp, font, b->caption, x + b->caption_dx, y + b->caption_dy, VX_ColButtonText, -1);
  if (hot) {
    // The hot bevel swaps light and dark relative to the resting bevel below, which draws a sunken
    // edge.
    VX_DrawBevel(bmp, x - 1, y - 1, x + b->width, y + b->height, VX_ColButtonDark, VX_ColButtonLight);
    const char *caption = b->caption ? b->caption : "";
    // The hint names the shortcut only when one was given and its name could be copied.
    if (b->key == KEY_NONE || !b->key_name)
      VX_ShowHint(x + 20, y + 38, "%s", caption);
    else
      VX_ShowHint(x + 20, y + 38, "%s - [%s]", caption, b->key_name);
  } else if (b->style == BUTTON_CAPTIONED) {
    VX_DrawBevel(bmp, x - 1, y - 1, x + b->width, y + b->height, VX_ColButtonLight, VX_ColButtonDark);
  }

  // activated holds only this call's result; it is cleared on every call before anything can set
  // it.
  b->activated = 0;
  if (b->style == BUTTON_SEPARATOR || !b->enabled) return 0;

  // A press inside the box takes over, and the shortcut is not checked in the same call.
  if (pointer.held) {
    b->activated = static_cast<unsigned char>(vx_hold_until_release(box));
    return b->activated;
  }
  // Mouse codes and out-of-range codes have no key[] entry: such a shortcut is only a name.
  if (vx_is_scancode(b->key)) b->activated = static_cast<unsigned char>(vx_shortcut_step(b));
  return b->activated;
}

void VX_DestroyButton(VX_Button *b) {
  std::free(b->caption);
  std::free(b->key_name);
  if (b->icon) destroy_bitmap(b->icon);
  // The pointers are nulled, so a second call frees nothing again.
  b->caption = b->key_name = nullptr;
  b->icon = nullptr;
}
