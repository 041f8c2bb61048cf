// Toolkit resources (pointers, glyphs) are bitmaps looked up by object name, in the local
// datafile first. Each lookup reads the file anew, so a replaced file is seen at once.
#include "gui/datafile_walk.h"
#include "gui/vx.h"

#include <cstring>

char VX_LocalResourceFile[VX_RESOURCE_NAME_SIZE] = "vxlocal.dat";
char VX_MainResourceFile[VX_RESOURCE_NAME_SIZE] = "vuri.dat";

namespace {

// What a walk learns about the object Allegro's name lookup will load.
struct Lookup {
  const char *name;
  long found;     // entry of the first object carrying the name, or -1
  int type;       // its type
  bool unsure;    // an object up to it has a name Allegro might match where we would not
};

bool SameName(const char *a, const char *b) {
  for (; *a && *b; a++, b++) {
    const int x = *a >= 'A' && *a <= 'Z' ? *a + 32 : *a;
    const int y = *b >= 'A' && *b <= 'Z' ? *b + 32 : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

int NoteName(const VX_DatafileObject *object, void *user) {
  Lookup *l = static_cast<Lookup *>(user);
  if (object->depth > 0 || l->found >= 0) return VX_CHECK_DEFAULT;
  // Allegro compares names case-blind in its own text encoding; a name that is not plain
  // ASCII, or an object named twice, could match where this comparison does not.
  if (object->name_count > 1 || !object->plain_name) l->unsure = true;
  if (object->name_count > 0 && SameName(object->name, l->name)) {
    l->found = object->entry;
    l->type = object->type;
  }
  return VX_CHECK_DEFAULT;
}

// Loads the named bitmap from `path` only when the whole file walks clean and the object the
// name leads to is a bitmap: a damaged file, or a name on something else, yields nothing
// without Allegro's loader ever reading it.
BITMAP *LoadBitmap(const char *path, const char *name) {
  Lookup l = {name, -1, 0, false};
  if (!VX_WalkDatafile(path, NoteName, &l, nullptr) || l.found < 0 || l.unsure || l.type != DAT_BITMAP) return nullptr;
  DATAFILE *object = load_datafile_object(path, name);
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
  // Allegro reads '/' and '#' in a name as a path into nested datafiles; resources have none.
  if (!name || !name[0] || std::strpbrk(name, "/#")) return nullptr;
  if (VX_LocalResourceFile[0]) {
    if (BITMAP *bmp = LoadBitmap(VX_LocalResourceFile, name)) return bmp;
  }
  return LoadBitmap(VX_MainResourceFile, name);
}

void VX_FixMaskColour(BITMAP *bmp) {
  if (!bmp || bitmap_color_depth(bmp) != 8) return;
  const int magenta = makecol8(255, 0, 255);  // the palette entry nearest to magenta
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++)
      if (_getpixel(bmp, x, y) == magenta) _putpixel(bmp, x, y, 0);
}
