// Fuzz target: the toolkit's datafile walk. Every file it accepts goes on to Allegro's own
// loaders (the whole file, and the lookup by name the toolkit makes), which must read it
// without fault: the walk may refuse too much, never too little.
#include <allegro.h>
#include <sanitizer/allocator_interface.h>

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

// Allegro leaves some of its buffers as the heap had them (the unpacking ring of a packed
// file, for one). Bytes read from there change from one read to the next, so the walk could
// prove one file and the loaders read another. Every fresh heap block is filled with 0 while
// the walk reads and with 1 while the loaders do, so such a read shows on the first input
// that makes it instead of hanging on what earlier inputs left behind. Only blocks up to 64 KB
// are filled: the allocator zeroes those after this hook for calloc, but hands out larger ones
// straight from fresh pages, which calloc counts on staying zero.
unsigned char heap_fill = 0;

void FillFreshBlock(const volatile void *block, size_t size) {
  if (block && size && size <= 64 * 1024) std::memset(const_cast<void *>(block), heap_fill, size);
}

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
  if (!__sanitizer_install_malloc_and_free_hooks(FillFreshBlock, [](const volatile void *) {})) std::abort();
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
  heap_fill = 0;
  const int accepted = VX_WalkDatafile(path, FirstName, &name, nullptr);
  heap_fill = 1;
  if (!accepted) return 0;
  if (DATAFILE *all = load_datafile(path)) unload_datafile(all);
  if (!name.empty()) {
    if (DATAFILE *one = load_datafile_object(path, name.c_str())) unload_datafile_object(one);
    if (BITMAP *bmp = VX_GetResource(name.c_str())) destroy_bitmap(bmp);
  }
  return 0;
}
