// Loading and describing a module file by name: fixed detectors tried in a fixed order, then the
// loader or information operation of the format found.
#include <cstring>

#include "music/loaders/loader.h"

namespace {

enum Format { kNone, kVxm, kIt, kXm, kS3m, kMod31, kMod15 };

struct Found {
  Format format;
  int offset;  // module start: 0, or where a UMX scan found it
};

// The detection order shared by loading and information. Information tests VXM itself (and
// goes on here when the file cannot be opened again), so it passes skip_vxm.
Found detect(const char *path, bool skip_vxm) {
  if (!skip_vxm && detect_vxm(path) == 1) return {kVxm, 0};
  if (detect_it(path) == 1) return {kIt, 0};
  if (detect_xm(path) == 1) return {kXm, 0};
  if (detect_s3m(path) == 1) return {kS3m, 0};
  if (detect_mod31(path) == 1) return {kMod31, 0};
  int at = find_umx_it(path);
  if (at > 0) return {kIt, at};
  at = find_umx_xm(path);
  if (at > 0) return {kXm, at};
  at = find_umx_s3m(path);
  if (at > 0) return {kS3m, at};
  if (enable_mod15 == -1 && detect_mod15(path) == 1) return {kMod15, 0};
  return {kNone, 0};
}

const char kUnsupported[] = "Unsupported MOD type or unable to open file";

// Opens the file, writes type and name (count bytes at name_at) and closes it.
int describe(const char *path, int type, const char *type_name, long name_at, int count,
             MODULE_INFO *info) {
  PACKFILE *f = open_file(path, "rb");
  if (!f) {
    music_set_error("Unable to open %s", path);
    return -1;
  }
  std::memset(info, 0, sizeof *info);  // the name always ends with a zero byte
  info->type = type;
  std::strncpy(info->type_name, type_name, sizeof info->type_name - 1);
  skip_bytes(f, name_at);
  read_block(info->name, count, f);
  close_file(f);
  return 1;
}

}  // namespace

ZODED *load_module(const char *path) {
  const Found found = detect(path, false);
  switch (found.format) {
    case kVxm: {
      PACKFILE *f = open_file(path, "rb");
      if (!f) {
        music_set_error("Unable to open %s", path);
        return nullptr;
      }
      ZODED *m = read_vxm(f);
      close_file(f);
      return m;
    }
    case kIt: return load_it(path, found.offset);
    case kXm: return load_xm(path, found.offset);
    case kS3m: return load_s3m(path, found.offset);
    case kMod31: return load_mod(path, 31);
    case kMod15: return load_mod(path, 15);
    case kNone: break;
  }
  music_set_error("%s", kUnsupported);
  return nullptr;
}

int get_module_info(const char *path, MODULE_INFO *info) {
  if (!info) return -1;
  if (detect_vxm(path) == 1) {
    PACKFILE *f = open_file(path, "rb");
    if (f) {
      const int result = get_vxm_info(f, info);
      close_file(f);
      return result;
    }
  }
  const Found found = detect(path, true);
  switch (found.format) {
    case kIt: return get_it_info(path, found.offset, info);
    case kXm: return get_xm_info(path, found.offset, info);
    case kS3m: return get_s3m_info(path, found.offset, info);
    case kMod31: return get_mod_info(path, 31, info);
    case kMod15: return get_mod_info(path, 15, info);
    default: break;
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
