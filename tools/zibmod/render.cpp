// zibmod render: a module through the real loaders and player into a WAV file, mixed by the
// engine's software mixer (music/mixer.h): 44100 Hz, 16-bit stereo. No display, no sound device.
//
// Without --seconds the song is played once and the file ends where the song ends or first goes
// back to a row it has played (the song walk's rule, music/song_walk.h). With --seconds S the
// song loops and the file holds exactly S seconds. The file is written beside OUT under a
// temporary name and renamed over OUT only when complete (write_replacing_file, files.cpp).
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "music/inspect.h"
#include "music/mixer.h"
#include "music/song_walk.h"
#include "tools/zibmod/zibmod.h"

namespace {

constexpr int kChannels = 2, kBytesPerFrame = 4;
constexpr int kHeaderBytes = 44;
// A RIFF file counts its bytes in 32 bits; this many frames still fit.
constexpr uint64_t kMaxFrames = (0xFFFFFFFFull - kHeaderBytes) / kBytesPerFrame;
constexpr int kBufferFrames = 4096;

std::atomic<bool> interrupted{false};
void on_interrupt(int) { interrupted.store(true); }

void put_le(unsigned char *p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void wav_header(unsigned char *h, uint64_t frames) {
  const uint32_t data = static_cast<uint32_t>(frames * kBytesPerFrame);
  std::memcpy(h, "RIFF", 4);
  put_le(h + 4, 36 + data, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_le(h + 16, 16, 4);                                         // fmt chunk size
  put_le(h + 20, 1, 2);                                          // PCM
  put_le(h + 22, kChannels, 2);
  put_le(h + 24, MUSIC_MIXER_RATE, 4);
  put_le(h + 28, MUSIC_MIXER_RATE * kBytesPerFrame, 4);          // bytes per second
  put_le(h + 32, kBytesPerFrame, 2);                             // block align
  put_le(h + 34, 16, 2);                                         // bits per sample
  std::memcpy(h + 36, "data", 4);
  put_le(h + 40, data, 4);
}

// The WAV stream: a header for no frames first, fixed by finish() once the length is known.
struct WavOut {
  FILE *f = nullptr;
  uint64_t frames = 0;
  bool failed = false;
  std::vector<unsigned char> bytes;

  explicit WavOut(FILE *out) : f(out) {
    unsigned char h[kHeaderBytes];
    wav_header(h, 0);
    failed = std::fwrite(h, 1, sizeof h, f) != sizeof h;
  }
  void write(const int16_t *pcm, int n) {
    bytes.resize(static_cast<size_t>(n) * kBytesPerFrame);
    for (int i = 0; i < n * kChannels; i++) put_le(&bytes[2 * i], static_cast<uint16_t>(pcm[i]), 2);
    if (!failed && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) failed = true;
    frames += static_cast<uint64_t>(n);
  }
  // Writes the final header; false on a write error.
  bool finish() {
    unsigned char h[kHeaderBytes];
    wav_header(h, frames);
    if (!failed) failed = std::fseek(f, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, f) != sizeof h;
    return !failed;
  }
};

// The progress bar: drawn on stderr once a render has taken a second, at most ten times a second.
struct Progress {
  bool quiet;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), last{};
  bool shown = false;

  void update(double fraction, double seconds_rendered, bool final = false) {
    if (quiet) return;
    const auto now = std::chrono::steady_clock::now();
    if (final ? !shown
              : now - start < std::chrono::seconds(1) || now - last < std::chrono::milliseconds(100))
      return;
    last = now;
    shown = true;
    const int width = 30, filled = static_cast<int>(std::lround(std::fmin(fraction, 1.0) * width));
    std::fprintf(stderr, "\r[%-*s] %3d%%  %.1f s", width, std::string(filled, '#').c_str(),
                 static_cast<int>(std::fmin(fraction, 1.0) * 100), seconds_rendered);
    std::fflush(stderr);
  }
  // Shows where the render ended (the whole song, or all the seconds asked for) and ends the line.
  void done(double seconds_rendered) {
    update(1.0, seconds_rendered, true);
    if (shown) std::fputc('\n', stderr);
  }
};

}  // namespace

int cmd_render(const Args *args) {
  const char *in = args->operands[0], *out = args->operands[1];
  double seconds = -1;
  const bool quiet = has_option(args, "--quiet");
  if (const char *text = option_value(args, "--seconds")) {
    char *end = nullptr;
    errno = 0;
    seconds = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != 0 || !(seconds > 0) ||
        seconds * MUSIC_MIXER_RATE > static_cast<double>(kMaxFrames))
      return usage_error(find_command("render"), "--seconds needs a number of seconds above 0 that fits a WAV file");
  }
  std::string why;
  if (!check_input(in, &why)) {
    std::fprintf(stderr, "zibmod: %s\n", why.c_str());
    return kExitFailed;
  }

  if (!start_allegro_quietly()) return kExitFailed;
  music_mixer_reset();
  music_set_voice_ops(music_mixer_voice_ops());
  if (music_install(32) != 1) {
    std::fprintf(stderr, "zibmod: %s\n", error_text);
    return kExitFailed;
  }
  ZODED *m = load_module(in);
  if (!m) {
    std::fprintf(stderr, "zibmod: %s: %s\n", in, error_text);
    music_remove();
    return kExitFailed;
  }
  const bool timed = seconds > 0;
  const uint64_t wanted = timed ? static_cast<uint64_t>(std::llround(seconds * MUSIC_MIXER_RATE)) : kMaxFrames;
  bool started = false, hit_cap = false;
  // The song is mixed straight into the temporary file that write_replacing_file renames over
  // OUT once it is complete; an interrupted or failed render leaves OUT as it was.
  auto render = [&](FILE *f, std::string *) {
    started = true;
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    WavOut wav(f);
    static music_song_walk walk;
    music_walk_begin(&walk, m);
    music_play(m, timed ? 1 : 0);
    Progress progress{quiet};
    std::vector<int16_t> pcm(2 * kBufferFrames);
    unsigned long ticks = 0;
    while (wav.frames < wanted && !interrupted.load() && !wav.failed) {
      const long due = music_mixer_frames_until_timer();
      if (due == 0) {
        music_mixer_run_timer();
        const int step = music_walk_step(&walk);
        if (!timed && (step == MUSIC_WALK_END || step == MUSIC_WALK_LOOP)) break;
        if (!timed && ++ticks >= MUSIC_WALK_TICK_CAP) break;
        continue;
      }
      uint64_t n = std::min<uint64_t>(kBufferFrames, wanted - wav.frames);
      if (due > 0) n = std::min<uint64_t>(n, static_cast<uint64_t>(due));
      music_mixer_mix(pcm.data(), static_cast<int>(n));
      wav.write(pcm.data(), static_cast<int>(n));
      const double fraction = timed ? static_cast<double>(wav.frames) / wanted
                                    : static_cast<double>(music_current_position()) / m->song_length;
      progress.update(fraction, static_cast<double>(wav.frames) / MUSIC_MIXER_RATE);
    }
    if (!timed && wav.frames >= wanted) hit_cap = true;
    progress.done(static_cast<double>(wav.frames) / MUSIC_MIXER_RATE);
    return !interrupted.load() && wav.finish();
  };
  const bool written = write_replacing_file(out, render, &why);
  if (started) music_stop();
  music_destroy(m);
  music_remove();
  music_set_voice_ops(nullptr);

  if (!started) {
    std::fprintf(stderr, "zibmod: %s\n", why.c_str());
    return kExitFailed;
  }
  if (interrupted.load()) {
    std::fprintf(stderr, "zibmod: interrupted, %s not written\n", out);
    return kExitFailed;
  }
  if (!written) {
    if (why.empty()) why = std::string("cannot write ") + out;
    std::fprintf(stderr, "zibmod: %s\n", why.c_str());
    return kExitFailed;
  }
  if (hit_cap) std::fprintf(stderr, "zibmod: %s: the song is longer than a WAV file holds; cut\n", in);
  return kExitOk;
}
