/* reference.cpp - the libopenmpt and libxmp side of the comparison. */
#include "reference.h"

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

std::vector<char> read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void quiet_log(const char *, void *) {}

// Long enough for the longest corpus song many times over; a guard against a player that never
// reports its loop, not a limit any real song reaches.
constexpr int kMaxFrames = 2000000;
constexpr int kMixRate = XMP_MIN_SRATE;  // the audio is thrown away: the cheapest mix will do

}  // namespace

double reference_duration(const std::string &path) {
  std::vector<char> data = read_file(path);
  if (data.empty()) return -1;
  openmpt_module *mod = openmpt_module_create_from_memory2(data.data(), data.size(), quiet_log,
                                                           nullptr, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr);
  if (!mod) return -1;
  openmpt_module_select_subsong(mod, 0);
  double seconds = openmpt_module_get_duration_seconds(mod);
  openmpt_module_destroy(mod);
  return seconds;
}

bool reference_rows(const std::string &path, std::vector<RowStep> *rows) {
  rows->clear();
  xmp_context ctx = xmp_create_context();
  if (!ctx) return false;
  if (xmp_load_module(ctx, const_cast<char *>(path.c_str())) != 0) {
    xmp_free_context(ctx);
    return false;
  }
  xmp_module_info info;
  xmp_get_module_info(ctx, &info);
  // Our S3M loader removes the skip (254) and end (255) markers from the order list, so a
  // position counts only the real entries before it.
  std::vector<int> our_position(XMP_MAX_MOD_LENGTH + 1, 0);
  bool s3m = std::string(info.mod->type).find("S3M") != std::string::npos ||
             std::string(info.mod->type).find("Scream Tracker 3") != std::string::npos;
  for (int i = 0, kept = 0; i < XMP_MAX_MOD_LENGTH; i++) {
    our_position[i] = kept;
    if (!(s3m && info.mod->xxo[i] >= 254)) kept++;
  }

  bool ok = xmp_start_player(ctx, kMixRate, XMP_FORMAT_MONO) == 0;
  xmp_frame_info fi;
  for (int frame = 0; ok && frame < kMaxFrames; frame++) {
    if (xmp_play_frame(ctx) != 0) break;
    xmp_get_frame_info(ctx, &fi);
    if (fi.loop_count > 0) break;
    if (fi.frame != 0) continue;
    int pos = fi.pos >= 0 && fi.pos < XMP_MAX_MOD_LENGTH ? our_position[fi.pos] : fi.pos;
    rows->push_back({pos, fi.row});
  }
  if (ok) xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return ok;
}
