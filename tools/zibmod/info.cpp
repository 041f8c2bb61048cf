// zibmod info: the MODULE_INFO of each file plus the counts of a full load, as JSON lines.
#include <cstdio>
#include <cstring>

#include "tools/zibmod/zibmod.h"

namespace {

// Prints exactly one JSON line for path and returns whether it loaded. When check_input fails,
// nothing is loaded and its message is the error. When get_module_info does not return 1, m stays
// null and error_text becomes the error, as it does for a failed load.
bool describe(const char *path) {
  const std::string file = json_string(path, std::strlen(path));
  std::string why;  // the record's error; the message on stderr also names the file
  MODULE_INFO info;
  ZODED *m = nullptr;
  if (!check_input(path, &why)) {
    std::fprintf(stderr, "zibmod: %s\n", why.c_str());
  } else {
    if (get_module_info(path, &info) == 1) m = load_module(path);
    if (!m) {
      why = error_text;
      std::fprintf(stderr, "zibmod: %s: %s\n", path, why.c_str());
    }
  }
  if (!m) {
    std::printf("{\"file\": %s, \"error\": %s}\n", file.c_str(), json_string(why.c_str(), why.size()).c_str());
    return false;
  }
  // The type and names come from MODULE_INFO, and every count comes from the full load. "orders"
  // reports song_length.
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

int cmd_info(const Args *args) {
  if (!start_allegro_quietly()) return kExitFailed;
  bool all_loaded = true;
  // describe is called before the && so that every file still gets its line after an earlier
  // failure.
  for (const char *path : args->operands) all_loaded = describe(path) && all_loaded;
  return all_loaded ? kExitOk : kExitFailed;
}
