// The toolkit's frame buffers, start-up and shut-down, translucency and the present step.
#include "gui/vx.h"
#include "gui/core_internal.h"

#include <cstdlib>
#include <cstring>

// Both are screen-sized and made by VX_Init, so they exist only between VX_Init and VX_Shutdown,
// and only once a graphics mode is set.
BITMAP *VX_DoubleBuffer = nullptr;
BITMAP *VX_InternalBackBuffer = nullptr;
unsigned char VX_FocusSlots[VX_FOCUS_SLOTS];
unsigned char VX_CurrentFocus = 0;

namespace {

constexpr int kPointerKinds = 4;
// VX_Present indexes this array by pointer kind, so this order decides which bitmap each kind
// draws.
constexpr const char *kPointerNames[kPointerKinds] = {"_bmp_mouse", "vert", "horiz", "move"};
constexpr int kFallbackPointerSize = 10;

BITMAP *pointers[kPointerKinds] = {};
// Records that color_map was allocated here, so VX_Shutdown frees only a map this file made.
bool own_color_map = false;

BITMAP *LoadPointer(const char *name) {
  if (BITMAP *bmp = VX_GetResource(name)) {
    VX_FixMaskColour(bmp);
    return bmp;
  }
  VX_LogError("VX_Init: Unable to load mouse pointer entry from datafile (%s)", name);
  // A missing datafile entry does not fail start-up; a 10 x 10 square in the highlight colour is
  // drawn instead.
  BITMAP *square = create_bitmap(kFallbackPointerSize, kFallbackPointerSize);
  if (!square) {
    VX_LogError("VX_Init: Unable to create mouse pointer bitmap");
    return nullptr;
  }
  clear_to_color(square, VX_ColHighlight);
  return square;
}

}  // namespace

BITMAP *vx_pointer_bitmap(int kind) {
  return kind >= 0 && kind < kPointerKinds ? pointers[kind] : nullptr;
}

int VX_Init(int rate) {
  vx_reset_error_flag();
  std::strcpy(VX_LocalResourceFile, "vxlocal.dat");
  std::strcpy(VX_MainResourceFile, "vuri.dat");

  VX_DoubleBuffer = create_bitmap(SCREEN_W, SCREEN_H);
  if (!VX_DoubleBuffer) {
    allegro_message("VX_Init: Unable to create VX_DoubleBuffer bitmap %d by %d", SCREEN_W, SCREEN_H);
    return 0;
  }
  VX_InternalBackBuffer = create_bitmap(SCREEN_W, SCREEN_H);
  if (!VX_InternalBackBuffer) {
    allegro_message("VX_Init: Unable to create VX_InternalBackBuffer bitmap %d by %d", SCREEN_W,
                    SCREEN_H);
    // The first buffer is released and nulled, so a failed start leaves nothing for VX_Shutdown to
    // free twice.
    destroy_bitmap(VX_DoubleBuffer);
    VX_DoubleBuffer = nullptr;
    return 0;
  }
  clear_to_color(VX_DoubleBuffer, 0);
  clear_to_color(VX_InternalBackBuffer, 0);

  // Colours come before the pointers because the square made for a missing pointer is filled with
  // VX_ColHighlight.
  VX_InitColours();
  VX_SetTranslucency(-1);

  for (int kind = 0; kind < kPointerKinds; kind++) pointers[kind] = LoadPointer(kPointerNames[kind]);

  VX_StartTimer(rate);

  std::memset(VX_FocusSlots, 0, sizeof VX_FocusSlots);
  VX_CurrentFocus = 0;
  return 1;
}

void VX_Shutdown(void) {
  if (VX_ErrorsLogged())
    // "VURI" is the toolkit's old name, kept on purpose in its messages.
    allegro_message("VURI generated 1 or more error messages, view \"%s\" for details", VX_LOG_FILE);

  if (VX_DoubleBuffer) destroy_bitmap(VX_DoubleBuffer);
  if (VX_InternalBackBuffer) destroy_bitmap(VX_InternalBackBuffer);
  VX_DoubleBuffer = VX_InternalBackBuffer = nullptr;
  for (BITMAP *&p : pointers) {
    if (p) destroy_bitmap(p);
    p = nullptr;
  }
  VX_ClearHints();

  VX_StopTimer();

  if (own_color_map) {
    std::free(color_map);
    color_map = nullptr;
    own_color_map = false;
  }
}

void VX_SetTranslucency(int level) {
  const int depth = screen ? bitmap_color_depth(screen) : get_color_depth();
  if (depth != 8) {
    // Above 8 bits, translucency is a blender alpha, 115 by default.
    set_trans_blender(0, 0, 0, level == -1 ? 115 : level);
    set_color_conversion(COLORCONV_TOTAL);
    return;
  }
  if (level == -1) level = 168;
  PALETTE pal;
  get_palette(pal);
  // The map is allocated once and rebuilt on each call from the palette current at that moment, so
  // a later palette change needs another call.
  if (!own_color_map) {
    COLOR_MAP *map = static_cast<COLOR_MAP *>(std::malloc(sizeof(COLOR_MAP)));
    if (!map) {
      VX_LogError("VX_SetTranslucency: Unable to allocate colour map");
      return;
    }
    color_map = map;
    own_color_map = true;
  }
  create_trans_table(color_map, pal, level, level, level, nullptr);
}

void VX_DimScreen(void) {
  // The double buffer's contents are replaced by the darkened screen.
  blit(screen, VX_DoubleBuffer, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  VX_DarkenBitmap(VX_DoubleBuffer);
  blit(VX_DoubleBuffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}

void VX_Present(signed char kind, BITMAP *sprite) {
  BITMAP *target = VX_DoubleBuffer;
  if (kind == POINTER_SPRITE_CENTRED || kind == POINTER_SPRITE) {
    if (sprite) {
      // POINTER_SPRITE puts the sprite's top-left at the mouse, and the centred kind puts its
      // middle there. Example: a 20 x 10 sprite centred at (100, 50) starts at (90, 45).
      const int x = kind == POINTER_SPRITE ? mouse_x : mouse_x - sprite->w / 2;
      const int y = kind == POINTER_SPRITE ? mouse_y : mouse_y - sprite->h / 2;
      draw_trans_sprite(target, sprite, x, y);
    }
  } else if (kind != POINTER_NONE) {
    // Unknown kinds draw the arrow. Only the arrow is drawn with its top-left at the mouse; the
    // others are centred.
    const int k = kind >= POINTER_ARROW && kind <= POINTER_MOVE ? kind : POINTER_ARROW;
    if (BITMAP *p = pointers[k]) {
      if (k == POINTER_ARROW)
        draw_sprite(target, p, mouse_x, mouse_y);
      else
        draw_sprite(target, p, mouse_x - p->w / 2, mouse_y - p->h / 2);
    }
  }
  // Hints are drawn after the pointer, so they cover it, and the whole buffer is copied to the
  // screen on every call.
  VX_DrawHints(target);
  blit(target, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}
