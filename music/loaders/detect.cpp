// Loading and describing a module file by name. The formats are one table, tried in its order:
// the first row whose find accepts the file decides, and its load or info is called. A format
// that is found but fails to load is not passed on to the rows after it.
#include <cstring>

#include "music/loaders/loader.h"

namespace {

struct ModuleFormat {
  const char *name;  // for the reader; MODULE_INFO's type names come from the info operations
  // The module's start in the file (0, or where a UMX scan found it), or -1: not this format.
  int (*find)(const char *path);
  ZODED *(*load)(const char *path, int offset);
  // 1, or -1 with error_text set; 0 when the file cannot be opened again, and the table goes on.
  int (*info)(const char *path, int offset, MODULE_INFO *info);
};

int at_start(int detected) { return detected == 1 ? 0 : -1; }
int inside_umx(int offset) { return offset > 0 ? offset : -1; }

int find_vxm(const char *path) { return at_start(detect_vxm(path)); }
int find_it(const char *path) { return at_start(detect_it(path)); }
int find_xm(const char *path) { return at_start(detect_xm(path)); }
int find_s3m(const char *path) { return at_start(detect_s3m(path)); }
int find_mod31(const char *path) { return at_start(detect_mod31(path)); }
int find_umx_it_module(const char *path) { return inside_umx(find_umx_it(path)); }
int find_umx_xm_module(const char *path) { return inside_umx(find_umx_xm(path)); }
int find_umx_s3m_module(const char *path) { return inside_umx(find_umx_s3m(path)); }
// 15-sample MOD files carry no signature: they are looked for only when switched on.
int find_mod15(const char *path) { return enable_mod15 == -1 ? at_start(detect_mod15(path)) : -1; }

ZODED *load_vxm_file(const char *path, int) {
  Reader r;
  if (!reader_open(&r, path)) {
    music_set_error("Unable to open %s", path);
    return nullptr;
  }
  ZODED *m = read_vxm(r.f);
  reader_close(&r);
  return m;
}
ZODED *load_mod31(const char *path, int) { return load_mod(path, 31); }
ZODED *load_mod15(const char *path, int) { return load_mod(path, 15); }

int vxm_file_info(const char *path, int, MODULE_INFO *info) {
  Reader r;
  if (!reader_open(&r, path)) return 0;
  const int result = get_vxm_info(r.f, info);
  reader_close(&r);
  return result;
}
int mod31_info(const char *path, int, MODULE_INFO *info) { return get_mod_info(path, 31, info); }
int mod15_info(const char *path, int, MODULE_INFO *info) { return get_mod_info(path, 15, info); }

constexpr ModuleFormat kFormats[] = {
    {"VXM", find_vxm, load_vxm_file, vxm_file_info},
    {"IT", find_it, load_it, get_it_info},
    {"XM", find_xm, load_xm, get_xm_info},
    {"S3M", find_s3m, load_s3m, get_s3m_info},
    {"MOD, 31 samples", find_mod31, load_mod31, mod31_info},
    {"IT in a UMX package", find_umx_it_module, load_it, get_it_info},
    {"XM in a UMX package", find_umx_xm_module, load_xm, get_xm_info},
    {"S3M in a UMX package", find_umx_s3m_module, load_s3m, get_s3m_info},
    {"MOD, 15 samples", find_mod15, load_mod15, mod15_info},
};

const char kUnsupported[] = "Unsupported MOD type or unable to open file";

// Opens the file, writes type and name (count bytes at name_at) and closes it.
int describe(const char *path, int type, const char *type_name, long name_at, int count,
             MODULE_INFO *info) {
  Reader r;
  if (!reader_open(&r, path)) {
    music_set_error("Unable to open %s", path);
    return -1;
  }
  std::memset(info, 0, sizeof *info);  // the name always ends with a zero byte
  info->type = type;
  std::strncpy(info->type_name, type_name, sizeof info->type_name - 1);
  r.skip(name_at);
  r.block(info->name, count);
  reader_close(&r);
  return 1;
}

}  // namespace

ZODED *load_module(const char *path) {
  for (const ModuleFormat &format : kFormats) {
    const int offset = format.find(path);
    if (offset >= 0) return format.load(path, offset);
  }
  music_set_error("%s", kUnsupported);
  return nullptr;
}

int get_module_info(const char *path, MODULE_INFO *info) {
  if (!info) return -1;
  for (const ModuleFormat &format : kFormats) {
    const int offset = format.find(path);
    if (offset < 0) continue;
    const int result = format.info(path, offset, info);
    if (result != 0) return result;
  }
  music_set_error("%s", kUnsupported);
  return -1;
}

int get_mod_info(const char *path, int sample_count, MODULE_INFO *info) {
  if (!info) return -1;
  if (sample_count != 15 && sample_count != 31) {
    music_set_error("MOD must have 15 or 31 samples");
    return -1;
  }
  return sample_count == 15 ? describe(path, 1, "MOD (15 Samples)", 0, 20, info)
                            : describe(path, 2, "MOD (31 Samples)", 0, 20, info);
}

int get_s3m_info(const char *path, int offset, MODULE_INFO *info) {
  if (!info) return -1;
  return offset != 0 ? describe(path, 7, "Unreal S3M (UMX)", offset, 28, info)
                     : describe(path, 3, "S3M", 0, 28, info);
}

int get_xm_info(const char *path, int offset, MODULE_INFO *info) {
  if (!info) return -1;
  return offset != 0 ? describe(path, 8, "Unreal XM (UMX)", offset + 17L, 20, info)
                     : describe(path, 4, "XM", 17, 20, info);
}

int get_it_info(const char *path, int offset, MODULE_INFO *info) {
  if (!info) return -1;
  return offset != 0 ? describe(path, 9, "Unreal IT (UMX)", offset + 4L, 26, info)
                     : describe(path, 5, "IT", 4, 26, info);
}
