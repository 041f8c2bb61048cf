// 18 x 18 icons made from named resource bitmaps. A missing resource gives a transparent glyph so
// the widget that wanted it still works, just without a picture.
#include "gui/vx.h"

BITMAP *VX_LoadGlyph(const char *name) {
  BITMAP *glyph = create_bitmap(VX_GLYPH_SIZE, VX_GLYPH_SIZE);
  if (!glyph) {
    // The two spaces after the full stop are the message's own; kept on purpose.
    VX_LogError(
        "VX_LoadGlyph: Unable to create glyph bitmap (%d by %d).  The datafile bitmap entry (\"%s\") "
        "was not loaded and the glyph was not created.",
        VX_GLYPH_SIZE, VX_GLYPH_SIZE, name);
    return nullptr;
  }
  BITMAP *source = VX_GetResource(name);
  if (!source) {
    VX_LogError("VX_LoadGlyph: Unable to load datafile bitmap entry: \"%s\".", name);
    clear_to_color(glyph, VX_ColMask);
    return glyph;
  }
  VX_FixMaskColour(source);
  stretch_blit(source, glyph, 0, 0, source->w, source->h, 0, 0, VX_GLYPH_SIZE, VX_GLYPH_SIZE);
  destroy_bitmap(source);
  return glyph;
}
