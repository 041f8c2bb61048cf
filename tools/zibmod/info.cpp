// zibmod info: the MODULE_INFO of each file plus the counts of a full load, as JSON lines.
#include <cstdio>

#include "tools/zibmod/zibmod.h"

namespace {

bool describe(const char *path) {
  const std::string file = json_string(path, std::string(path).size());
  MODULE_INFO info;
  ZODED *m = nullptr;
  if (get_module_info(path, &info) == 1) m = load_module(path);
  if (!m) {
    std::printf("{\"file\": %s, \"error\": %s}\n", file.c_str(),
                json_string(error_text, sizeof error_text).c_str());
    return false;
  }
  std::printf(
      "{\"file\": %s, \"type\": %d, \"type_name\": %s, \"name\": %s, \"channels\": %d, "
      "\"patterns\": %d, \"orders\": %d, \"samples\": %d, \"instruments\": %d, \"speed\": %d, "
      "\"tempo\": %d, \"global_volume\": %d, \"restart\": %d, \"flags\": %d}\n",
      file.c_str(), info.type, json_string(info.type_name, sizeof info.type_name).c_str(),
      json_string(info.name, sizeof info.name).c_str(), m->channel_count, m->pattern_count,
      m->song_length, m->sample_count, m->instrument_count, m->speed, m->tempo,
      m->global_volume, m->restart_position, m->flags);
  music_destroy(m);
  return true;
}

}  // namespace

int cmd_info(int argc, char **argv) {
  if (!start_allegro_quietly()) return 1;
  bool all_loaded = true;
  for (int i = 0; i < argc; i++) all_loaded = describe(argv[i]) && all_loaded;
  return all_loaded ? 0 : 1;
}
