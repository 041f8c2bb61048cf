// Fuzz target: the toolkit's datafile walk. Every file it accepts goes on to Allegro's own
// loaders (the whole file, and the lookup by name the toolkit makes), which must read it
// without fault: the walk may refuse too much, never too little.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "gui/datafile_walk.h"
#include "gui/vx.h"

namespace {

char path[64];

int FirstName(const VX_DatafileObject *o, void *user) {
  std::string *name = static_cast<std::string *>(user);
  if (o->depth == 0 && name->empty() && o->name_count > 0) *name = o->name;
  return VX_CHECK_DEFAULT;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);
  std::snprintf(path, sizeof path, "%s/fuzz_datafile.%d.dat", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp",
                static_cast<int>(getpid()));
  std::atexit([] { std::remove(path); });
  VX_LocalResourceFile[0] = '\0';
  std::snprintf(VX_MainResourceFile, sizeof VX_MainResourceFile, "%s", path);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = std::fopen(path, "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  std::string name;
  if (!VX_WalkDatafile(path, FirstName, &name, nullptr)) return 0;
  if (DATAFILE *all = load_datafile(path)) unload_datafile(all);
  if (!name.empty()) {
    if (DATAFILE *one = load_datafile_object(path, name.c_str())) unload_datafile_object(one);
    if (BITMAP *bmp = VX_GetResource(name.c_str())) destroy_bitmap(bmp);
  }
  return 0;
}
