/* reference.cpp - the libopenmpt and libxmp side of the comparison. */
#include "reference.h"

#include "tick_trace.h"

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

namespace {

// Our S3M loader removes the skip (254) and end (255) markers from the order list, so a
// position counts only the real entries before it.
std::vector<int> our_positions(const xmp_module_info &info) {
  std::vector<int> our_position(XMP_MAX_MOD_LENGTH + 1, 0);
  const std::string type = info.mod->type;
  const bool s3m = type.find("S3M") != std::string::npos ||
                   type.find("Scream Tracker 3") != std::string::npos;
  for (int i = 0, kept = 0; i < XMP_MAX_MOD_LENGTH; i++) {
    our_position[i] = kept;
    if (!(s3m && info.mod->xxo[i] >= 254)) kept++;
  }
  return our_position;
}

int our_position_of(const std::vector<int> &map, int pos) {
  return pos >= 0 && pos < XMP_MAX_MOD_LENGTH ? map[pos] : pos;
}

// A loaded module with its player started, released on destruction.
struct XmpPlayer {
  xmp_context ctx = xmp_create_context();
  bool loaded = false, started = false;
  xmp_module_info info{};

  explicit XmpPlayer(const std::string &path, int rate = kMixRate) {
    if (!ctx) return;
    loaded = xmp_load_module(ctx, const_cast<char *>(path.c_str())) == 0;
    if (!loaded) return;
    xmp_get_module_info(ctx, &info);
    started = xmp_start_player(ctx, rate, XMP_FORMAT_MONO) == 0;
  }
  ~XmpPlayer() {
    if (started) xmp_end_player(ctx);
    if (loaded) xmp_release_module(ctx);
    if (ctx) xmp_free_context(ctx);
  }
  XmpPlayer(const XmpPlayer &) = delete;
  XmpPlayer &operator=(const XmpPlayer &) = delete;
};

}  // namespace

bool reference_rows(const std::string &path, std::vector<RowStep> *rows) {
  rows->clear();
  XmpPlayer xmp(path);
  if (!xmp.started) return false;
  const std::vector<int> our_position = our_positions(xmp.info);
  xmp_frame_info fi;
  for (int frame = 0; frame < kMaxFrames; frame++) {
    if (xmp_play_frame(xmp.ctx) != 0) break;
    xmp_get_frame_info(xmp.ctx, &fi);
    if (fi.loop_count > 0) break;
    if (fi.frame != 0) continue;
    rows->push_back({our_position_of(our_position, fi.pos), fi.row});
  }
  return true;
}

double reference_frequency(unsigned period, bool mod) {
  if (period == 0) return 0;
  return (mod ? kPalClock : kReferenceClock) * 4096.0 / period;
}

TickTrace reference_tick_trace(const std::string &path, size_t max_rows, bool mod) {
  TickTrace trace;
  XmpPlayer xmp(path);
  if (!xmp.started) {
    trace.error = "libxmp refused the file";
    return trace;
  }
  const std::vector<int> our_position = our_positions(xmp.info);
  trace.channels = xmp.info.mod->chn;
  xmp_frame_info fi;
  int rows = 0, tick_in_row = 0;
  for (int frame = 0; frame < kMaxFrames; frame++) {
    if (xmp_play_frame(xmp.ctx) != 0) break;
    xmp_get_frame_info(xmp.ctx, &fi);
    if (fi.loop_count > 0) break;
    if (fi.frame == 0) {
      if (static_cast<size_t>(rows) == max_rows) break;
      rows++;
      tick_in_row = 0;
    } else {
      tick_in_row++;
    }
    trace.steps.push_back({rows - 1, our_position_of(our_position, fi.pos), fi.row, tick_in_row});
    for (int c = 0; c < trace.channels; c++) {
      const xmp_channel_info &ci = fi.channel_info[c];
      ChannelTick cell;
      // A voice that has played out, or never had sample data, reports volume 0.
      cell.on = ci.period > 0;
      cell.hz = reference_frequency(ci.period, mod);
      cell.volume = ci.volume;
      cell.sample = ci.sample == 0xFF ? -1 : ci.sample;
      trace.cells.push_back(cell);
    }
  }
  trace.ok = true;
  return trace;
}

bool reference_render(const std::string &path, int rate, int frames, std::vector<short> *pcm,
                      unsigned *period) {
  pcm->clear();
  *period = 0;
  XmpPlayer xmp(path, rate);
  if (!xmp.started) return false;
  // Nearest-neighbour mixing keeps the square wave square, so its crossings count exactly.
  xmp_set_player(xmp.ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
  xmp_frame_info fi;
  for (int f = 0; f < frames && xmp_play_frame(xmp.ctx) == 0; f++) {
    xmp_get_frame_info(xmp.ctx, &fi);
    if (*period == 0) *period = fi.channel_info[0].period;
    const short *s = static_cast<const short *>(fi.buffer);
    pcm->insert(pcm->end(), s, s + fi.buffer_size / static_cast<int>(sizeof(short)));
  }
  return true;
}
