// zibmod convert: any supported module file to the engine's own format.
#include <cstdio>

#include "tools/zibmod/zibmod.h"

int cmd_convert(int, char **argv) {
  if (!start_allegro_quietly()) return 1;
  const char *in = argv[0], *out = argv[1];
  ZODED *m = load_module(in);
  if (!m) {
    std::fprintf(stderr, "zibmod: %s: %s\n", in, error_text);
    return 1;
  }
  PACKFILE *f = open_file(out, "w");
  if (!f) {
    std::fprintf(stderr, "zibmod: cannot write %s\n", out);
    music_destroy(m);
    return 1;
  }
  const int written = write_vxm(m, f);
  close_file(f);
  music_destroy(m);
  if (written != 1) {
    std::fprintf(stderr, "zibmod: %s: %s\n", out, error_text);
    std::remove(out);
    return 1;
  }
  return 0;
}
