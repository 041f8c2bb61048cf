// zibmod: the engine's module files from the command line.
#include <cstdio>
#include <cstring>

#include "tools/zibmod/zibmod.h"

namespace {

void usage(void) {
  std::fputs(
      "usage: zibmod info FILE...          describe modules, one JSON line each\n"
      "       zibmod convert IN OUT        write IN (any supported format) as VXM\n"
      "       zibmod walk FILE [--rows]    play once silently, print duration and rows\n"
      "       zibmod play FILE [--loop]    play through the sound card\n"
      "       zibmod render FILE OUT.wav [--seconds S] [--quiet]   mix into a WAV file\n",
      stderr);
}

}  // namespace

std::string json_string(const char *s, size_t n) {
  std::string out = "\"";
  for (size_t i = 0; i < n && s[i] != 0; i++) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

bool start_allegro_quietly(void) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    std::fprintf(stderr, "zibmod: cannot start Allegro\n");
    return false;
  }
  return true;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    usage();
    return 2;
  }
  const char *command = argv[1];
  if (std::strcmp(command, "info") == 0 && argc >= 3) return cmd_info(argc - 2, argv + 2);
  if (std::strcmp(command, "convert") == 0 && argc == 4) return cmd_convert(argc - 2, argv + 2);
  if (std::strcmp(command, "walk") == 0 && argc >= 3) return cmd_walk(argc - 2, argv + 2);
  if (std::strcmp(command, "play") == 0 && argc >= 3) return cmd_play(argc - 2, argv + 2);
  if (std::strcmp(command, "render") == 0) return cmd_render(argc - 2, argv + 2);
  usage();
  return 2;
}
