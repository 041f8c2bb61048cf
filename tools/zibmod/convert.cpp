// zibmod convert: any supported module file to the engine's own format. OUT is replaced only by
// a complete file; a module that VXM cannot hold is refused before anything is written.
#include <cstdio>

#include "tools/zibmod/zibmod.h"

int cmd_convert(const Args *args) {
  const char *in = args->operands[0], *out = args->operands[1];
  std::string why;
  if (!check_input(in, &why)) {
    std::fprintf(stderr, "zibmod: %s\n", why.c_str());
    return kExitFailed;
  }
  if (!start_allegro_quietly()) return kExitFailed;
  ZODED *m = load_module(in);
  if (!m) {
    std::fprintf(stderr, "zibmod: %s: %s\n", in, error_text);
    return kExitFailed;
  }
  if (const char *refusal = vxm_refusal(m)) {
    std::fprintf(stderr, "zibmod: %s: cannot be stored as VXM: %s\n", in, refusal);
    music_destroy(m);
    return kExitFailed;
  }
  const bool done = write_replacing(
      out,
      [m, out](PACKFILE *f, std::string *error) {
        if (write_vxm(m, f) == 1) return true;
        *error = std::string("cannot write ") + out + ": " + error_text;
        return false;
      },
      &why,
      // The engine's loader holds a module to twice its file's size plus 1 MB of memory; a VXM
      // file packs empty rows so tightly that a few modules need more. Such a file would never
      // load, so it is not written.
      [in](const char *written, std::string *error) {
        ZODED *back = load_module(written);
        if (back) {
          music_destroy(back);
          return true;
        }
        *error = std::string(in) + ": cannot be stored as VXM: the engine would refuse the file (" +
                 error_text + ")";
        return false;
      });
  music_destroy(m);
  if (!done) {
    std::fprintf(stderr, "zibmod: %s\n", why.c_str());
    return kExitFailed;
  }
  return kExitOk;
}
