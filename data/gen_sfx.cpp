// Synthesises the game's four sound effects as 16-bit mono WAV files:
//   back.wav (Esc in the menu), move.wav (menu highlight moves), select.wav (menu item chosen),
//   score.wav (a racer reaches the target).
// Each is a few additive partials following a pitch curve, shaped by an envelope that starts and
// ends at zero (no clicks), then peak-normalised.
// Usage: gen_sfx OUTDIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// ---- Parameters ----
const int kRate = 22050;
const double kPeak = 0.89;      // -1 dBFS after normalising
const double kAttack = 0.004;   // seconds of linear fade-in
const double kRelease = 0.020;  // seconds of cosine fade-out at the very end

struct Partial {
  double ratio, level;
};

// One tone: frequency glides exponentially from f0 to f1 over its length; the level decays
// exponentially at `decay` per second.
struct Tone {
  double start, length;  // seconds
  double f0, f1;
  double decay;
  double level;
  std::vector<Partial> partials;
};

struct Effect {
  const char *file;
  double length;
  std::vector<Tone> tones;
};

const std::vector<Partial> kSoft = {{1, 1.0}, {2, 0.25}};
const std::vector<Partial> kBright = {{1, 1.0}, {2, 0.45}, {3, 0.25}, {4, 0.1}};
const std::vector<Partial> kHollow = {{1, 1.0}, {3, 1.0 / 9}, {5, 1.0 / 25}};  // triangle-like
const std::vector<Partial> kBell = {{1, 1.0}, {2.01, 0.35}, {3.0, 0.2}, {4.2, 0.08}};

const std::vector<Effect> kEffects = {
    {"back.wav", 0.20, {{0.0, 0.20, 740, 392, 6, 1.0, kHollow}}},
    {"move.wav", 0.07, {{0.0, 0.07, 1320, 1480, 25, 1.0, kSoft}}},
    {"select.wav", 0.26,
     {{0.0, 0.075, 784, 784, 8, 0.8, kBright}, {0.075, 0.185, 1175, 1175, 9, 1.0, kBright}}},
    {"score.wav", 0.42,
     {{0.0, 0.07, 1047, 1047, 6, 0.7, kBell}, {0.06, 0.36, 1568, 1568, 7, 1.0, kBell},
      {0.06, 0.36, 2093, 2093, 9, 0.25, kBell}}},
};

double envelope(double t, double length) {
  double e = 1.0;
  if (t < kAttack) e *= t / kAttack;
  const double left = length - t;
  if (left < kRelease) e *= 0.5 - 0.5 * std::cos(M_PI * std::max(0.0, left) / kRelease);
  return e;
}

std::vector<double> render(const Effect &fx) {
  const int n = static_cast<int>(fx.length * kRate);
  std::vector<double> out(n, 0.0);
  for (const Tone &tone : fx.tones) {
    const int s0 = static_cast<int>(tone.start * kRate);
    const int len = std::min(n - s0, static_cast<int>(tone.length * kRate));
    double phase = 0;
    for (int i = 0; i < len; i++) {
      const double t = static_cast<double>(i) / kRate;
      const double f = tone.f0 * std::pow(tone.f1 / tone.f0, t / tone.length);
      double v = 0;
      for (const Partial &p : tone.partials)
        if (f * p.ratio < kRate / 2.0) v += p.level * std::sin(2 * M_PI * phase * p.ratio);
      phase += f / kRate;
      phase -= std::floor(phase);
      out[s0 + i] += v * tone.level * std::exp(-tone.decay * t) * envelope(t, tone.length);
    }
  }
  double peak = 0;
  for (double v : out) peak = std::max(peak, std::abs(v));
  for (double &v : out) v *= kPeak / peak;
  return out;
}

void put(std::vector<uint8_t> &v, uint32_t x, int bytes) {
  for (int i = 0; i < bytes; i++) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

bool write_wav(const std::string &path, const std::vector<double> &s) {
  std::vector<uint8_t> v;
  const uint32_t data = static_cast<uint32_t>(s.size() * 2);
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  put(v, 36 + data, 4);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(v, 16, 4);
  put(v, 1, 2);  // PCM
  put(v, 1, 2);  // mono
  put(v, kRate, 4);
  put(v, kRate * 2, 4);
  put(v, 2, 2);
  put(v, 16, 2);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  put(v, data, 4);
  for (double x : s) put(v, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767))), 2);
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "gen_sfx: cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = std::fwrite(v.data(), 1, v.size(), f) == v.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_sfx OUTDIR\n");
    return 2;
  }
  for (const Effect &fx : kEffects)
    if (!write_wav(std::string(argv[1]) + "/" + fx.file, render(fx))) return 1;
  return 0;
}
