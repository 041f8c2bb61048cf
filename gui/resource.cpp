// Toolkit resources (pointers, glyphs) are bitmaps looked up by object name, in the local
// datafile first. Each lookup reads the file anew, so a replaced file is seen at once.
#include "gui/vx.h"

char VX_LocalResourceFile[VX_RESOURCE_NAME_SIZE] = "vxlocal.dat";
char VX_MainResourceFile[VX_RESOURCE_NAME_SIZE] = "vuri.dat";

namespace {

// Takes the bitmap out of a loaded object and frees the rest. An object of another kind under
// the name yields nothing rather than a bitmap pointer to the wrong data.
BITMAP *TakeBitmap(DATAFILE *object) {
  if (!object) return nullptr;
  BITMAP *bmp = nullptr;
  if (object->type == DAT_BITMAP) {
    bmp = static_cast<BITMAP *>(object->dat);
    object->dat = nullptr;  // ownership passes to the caller
    object->type = DAT_END;
  }
  unload_datafile_object(object);
  return bmp;
}

}  // namespace

BITMAP *VX_GetResource(const char *name) {
  if (VX_LocalResourceFile[0]) {
    if (BITMAP *bmp = TakeBitmap(load_datafile_object(VX_LocalResourceFile, name))) return bmp;
  }
  return TakeBitmap(load_datafile_object(VX_MainResourceFile, name));
}

void VX_FixMaskColour(BITMAP *bmp) {
  if (!bmp || bitmap_color_depth(bmp) != 8) return;
  const int magenta = makecol8(255, 0, 255);  // the palette entry nearest to magenta
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++)
      if (_getpixel(bmp, x, y) == magenta) _putpixel(bmp, x, y, 0);
}
