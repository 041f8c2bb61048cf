// Turns a score (a small text format, see data/music/*.score) into an XM module whose instruments
// are synthesised here: looped additive waveforms for pitched sounds, decaying noise and sine
// sweeps for drums, shaped by XM volume envelopes. The module uses only notes, key-offs, the
// volume column and instrument envelopes, so every player renders it alike.
// Usage: gen_music SCORE OUT.xm
//
// Score lines ('#' at the start of a word starts a comment):
//   title TEXT | speed N | bpm N | rows N | channels N
//   instrument NAME key=value ...   wave=pulse|saw|triangle|sine|organ|kick|snare|hat|openhat
//                                   duty= harmonics= partials=N:level,... volume= pan= env=tick:level,...
//                                   sustain=POINT fadeout= relnote=
//   drum ALIAS INSTRUMENT NOTE       a token that plays INSTRUMENT at NOTE
//   phrase NAME TOKENS...            reusable tokens
//   pattern NAME ... end             lines "CHANNEL INSTRUMENT TOKENS...", tokens spread evenly over the rows
//   order NAME NAME ...
// Tokens: C4 C#4 Eb4 (a note, octave 4 holds middle C), a drum alias, '.' (nothing), '^' (key off),
// @PHRASE or @PHRASE+N / @PHRASE-N (transposed by N semitones); any token may end in vNN
// (volume 0..64) and then *N (repeated N times).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The harmonic loop in synthesise stops below kPeriod / 2 = 32, so no partial reaches two samples
// per cycle.
const int kPeriod = 64;           // samples per cycle of a pitched waveform
// One loop holds 64 * 8 = 512 samples.
const int kCycles = 8;            // cycles in its loop
const int kRelNote = 12;          // with 64-sample cycles, note C-4 then sounds at about 261 Hz
const double kDrumRate = 16726;   // drum sample rate: 8363 Hz raised by the relative note of 12
const int kNoteOff = 97;

// Holds the settings read from one instrument line. synthesise then fills data and looped, and for
// drums it also resets relnote.
struct Instrument {
  std::string name;
  std::string wave = "sine";
  double duty = 0.5;
  int harmonics = 16;
  // Pairs of (harmonic number, amplitude). When this is non-empty it replaces the partials that
  // synthesise would derive from wave, duty and harmonics.
  std::vector<std::pair<int, double>> partials;
  int volume = 64;
  int pan = 128;
  std::vector<std::pair<int, int>> env;  // (tick, level 0..64)
  // -1 means no sustain point. write_xm then writes point 0 and leaves the sustain flag clear.
  int sustain = -1;
  int fadeout = 0;
  int relnote = kRelNote;
  std::vector<int8_t> data;
  bool looped = false;
};

// One pattern slot, where 0 in a field means empty. write_xm packs only the non-zero fields, and
// volume holds the column byte 0x10 + level.
struct Cell {
  uint8_t note = 0, instrument = 0, volume = 0;
};

// patterns runs parallel to pattern_names. Each pattern is flat, with the slot for row r and
// channel c at r * channels + c - 1. order stores indices into patterns.
struct Song {
  std::string title = "untitled";
  int speed = 6, bpm = 125, rows = 64, channels = 8;
  std::vector<Instrument> instruments;
  // The instrument index is 0-based; make_cell adds 1 when it writes the cell.
  std::map<std::string, std::pair<int, int>> drums;  // alias -> (instrument index, note)
  std::map<std::string, std::vector<std::string>> phrases;
  std::vector<std::string> pattern_names;
  std::vector<std::vector<Cell>> patterns;  // rows x channels
  std::vector<int> order;
};

// read_score counts lines here, so a failure raised during reading, synthesis included, names the
// line being read.
int g_line = 0;
[[noreturn]] void fail(const std::string &msg) {
  std::fprintf(stderr, "gen_music: line %d: %s\n", g_line, msg.c_str());
  std::exit(1);
}

// Rejects empty text and any trailing characters, so "12x" fails. A leading sign is accepted,
// which lets "+3" and "-2" through.
int to_int(const std::string &s) {
  char *end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end) fail("not a number: " + s);
  return static_cast<int>(v);
}

// getline drops an empty item after a trailing separator but keeps empty items in the middle:
// "a,,b" gives "a", "", "b".
std::vector<std::string> split(const std::string &s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, sep)) out.push_back(item);
  return out;
}

// Note name to XM note number (1 = C-0), or -1.
int parse_note(const std::string &t) {
  // Semitone offsets within an octave, indexed by letter minus 'A'.
  static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (t.size() < 2 || t[0] < 'A' || t[0] > 'G') return -1;
  int n = base[t[0] - 'A'];
  size_t i = 1;
  if (t[i] == '#') n++, i++;
  else if (t[i] == 'b') n--, i++;
  // Only a single octave digit is accepted, so "C10" and "C#" return -1.
  if (i + 1 != t.size() || !isdigit(static_cast<unsigned char>(t[i]))) return -1;
  // For example, "C#4" gives n = 0 + 1 and note = 4 * 12 + 1 + 1 = 50. "Cb0" gives 0, which is
  // rejected below.
  const int note = (t[i] - '0') * 12 + n + 1;
  return note >= 1 && note <= 96 ? note : -1;
}

// ---- Synthesis ----
uint32_t g_noise = 0x12345678;
// A linear congruential step whose top 24 bits are mapped onto [-1, 1). The state is shared by
// every drum, so each drum's samples depend on how many drums were synthesised before it.
double noise() {
  g_noise = g_noise * 1664525u + 1013904223u;
  return static_cast<double>(g_noise >> 8) / 8388608.0 - 1.0;
}

// Builds 8-bit sample data. Drums become one-shot noise or sine bursts at kDrumRate; other waves
// become a 512-sample loop summed from sine partials. Both are normalised to a peak of 120.
void synthesise(Instrument &in) {
  std::vector<double> s;
  if (in.wave == "kick" || in.wave == "snare" || in.wave == "hat" || in.wave == "openhat") {
    // Lengths are in seconds. For example, the kick gets 0.30 * 16726 = 5017 samples.
    const double len = in.wave == "kick" ? 0.30 : in.wave == "snare" ? 0.22 : in.wave == "hat" ? 0.06 : 0.30;
    const int n = static_cast<int>(len * kDrumRate);
    double phase = 0, lp = 0, prev = 0;
    for (int i = 0; i < n; i++) {
      const double t = i / kDrumRate;
      double v = 0;
      if (in.wave == "kick") {
        // The pitch falls from 155 Hz towards 45 Hz. phase counts cycles, so the sweep stays
        // continuous.
        const double f = 45 + 110 * std::exp(-t * 28);
        phase += f / kDrumRate;
        v = std::sin(2 * M_PI * phase) * std::exp(-t * 9) + 0.25 * noise() * std::exp(-t * 300);
      } else if (in.wave == "snare") {
        phase += 185 / kDrumRate;
        // A one-pole low-pass that softens the snare's noise.
        lp += (noise() - lp) * 0.55;
        v = 0.45 * std::sin(2 * M_PI * phase) * std::exp(-t * 30) + 0.8 * lp * std::exp(-t * 16);
      } else {
        const double x = noise();
        const double hp = x - prev;  // first difference: keeps the hiss, drops the rumble
        prev = x;
        v = hp * std::exp(-t * (in.wave == "hat" ? 70 : 12));
      }
      // Ramps in over the first 8 samples and out over the last 0.004 * 16726 ≈ 67, so the burst
      // starts and ends near zero.
      const double fade = std::min(1.0, (n - i) / (0.004 * kDrumRate)) * std::min(1.0, i / 8.0);
      s.push_back(v * fade);
    }
    // Forced back to kRelNote whatever relnote= said, since drum data is made at kDrumRate.
    in.relnote = kRelNote;
  } else {
    std::vector<std::pair<int, double>> parts = in.partials;
    if (parts.empty()) {
      // Only used without partials=. Any wave name not handled below, organ included, reaches fail
      // unless partials= is given.
      for (int h = 1; h <= in.harmonics && h < kPeriod / 2; h++) {
        double a = 0;
        if (in.wave == "saw") a = 1.0 / h;
        else if (in.wave == "triangle") a = h % 2 ? ((h / 2) % 2 ? -1.0 : 1.0) / (h * h) : 0;
        else if (in.wave == "pulse") a = 2.0 / (M_PI * h) * std::sin(M_PI * h * in.duty);
        else if (in.wave == "sine") a = h == 1 ? 1 : 0;
        else fail("unknown wave " + in.wave);
        if (a != 0) parts.push_back({h, a});
      }
    }
    // Every partial has an integer harmonic number, so each 64-sample period holds whole cycles
    // and the loop end meets its start without a step.
    for (int i = 0; i < kPeriod * kCycles; i++) {
      double v = 0;
      for (auto [h, a] : parts) v += a * std::sin(2 * M_PI * h * i / kPeriod);
      s.push_back(v);
    }
    in.looped = true;
  }
  // Starting from 1e-9 keeps the division finite when all samples are zero; the result is then all
  // zeros.
  double peak = 1e-9;
  for (double v : s) peak = std::max(peak, std::abs(v));
  // The scaled values lie in -120..120, inside int8.
  for (double v : s) in.data.push_back(static_cast<int8_t>(std::lround(v / peak * 120)));
}

// ---- Score reading ----
void expand(Song &song, const std::string &tok, int transpose, std::vector<std::string> &out, int depth) {
  // Stops phrases that refer to themselves from recursing forever.
  if (depth > 16) fail("phrases nest too deeply");
  std::string t = tok;
  int repeat = 1;
  // The '*' count is split off first, so "@A*2" plays phrase A twice and "C4v40*3" repeats the
  // note with its volume.
  const size_t star = t.find('*');
  if (star != std::string::npos) {
    repeat = to_int(t.substr(star + 1));
    t = t.substr(0, star);
  }
  for (int r = 0; r < repeat; r++) {
    if (!t.empty() && t[0] == '@') {
      std::string name = t.substr(1);
      int shift = 0;
      // Everything from the first '+' or '-' is the shift, so a phrase name cannot contain either
      // sign.
      const size_t sign = name.find_first_of("+-");
      if (sign != std::string::npos) {
        shift = to_int(name.substr(sign));
        name = name.substr(0, sign);
      }
      const auto it = song.phrases.find(name);
      if (it == song.phrases.end()) fail("unknown phrase " + name);
      // Shifts add up through nesting: @A+2 containing @B-1 plays B's notes one semitone up.
      for (const std::string &s : it->second) expand(song, s, transpose + shift, out, depth + 1);
    } else if (transpose) {
      // Transpose a note, keeping any volume suffix.
      const size_t v = t.find('v');
      const std::string body = t.substr(0, v), rest = v == std::string::npos ? "" : t.substr(v);
      const int n = parse_note(body);
      if (n < 0) {
        out.push_back(t);
      } else {
        const int m = n + transpose;
        if (m < 1 || m > 96) fail("transposed note out of range: " + t);
        static const char *names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        // Rebuilds the name with sharps only. For example, m = 50 gives names[1] = "C#" and octave
        // 4, so "C#4", and any vNN suffix is kept.
        out.push_back(std::string(names[(m - 1) % 12]) + std::to_string((m - 1) / 12) + rest);
      }
    } else {
      out.push_back(t);
    }
  }
}

// Returns a 0-based index; unknown names end the program.
int find_instrument(const Song &song, const std::string &name) {
  for (size_t i = 0; i < song.instruments.size(); i++)
    if (song.instruments[i].name == name) return static_cast<int>(i);
  fail("unknown instrument " + name);
}

// instrument is the channel's 0-based instrument, stored plus 1 because 0 in an XM cell means no
// instrument.
Cell make_cell(const Song &song, const std::string &tok, int instrument) {
  Cell c;
  if (tok == ".") return c;
  if (tok == "^") {
    c.note = kNoteOff;
    return c;
  }
  std::string body = tok;
  // Takes the last 'v' that has a digit after it and is not the first character, so "v40" alone is
  // not read as a volume.
  const size_t v = tok.rfind('v');
  if (v != std::string::npos && v > 0 && v + 1 < tok.size() && isdigit(static_cast<unsigned char>(tok[v + 1]))) {
    body = tok.substr(0, v);
    const int vol = to_int(tok.substr(v + 1));
    if (vol < 0 || vol > 64) fail("volume out of range: " + tok);
    // XM's set-volume range in the volume column, 0x10..0x50. For example, v64 becomes 0x50.
    c.volume = static_cast<uint8_t>(0x10 + vol);
  }
  const auto d = song.drums.find(body);
  // A drum alias sets its own instrument and note, overriding the channel's instrument.
  if (d != song.drums.end()) {
    c.instrument = static_cast<uint8_t>(d->second.first + 1);
    c.note = static_cast<uint8_t>(d->second.second);
    return c;
  }
  const int n = parse_note(body);
  if (n < 0) fail("not a note, drum or rest: " + tok);
  c.note = static_cast<uint8_t>(n);
  c.instrument = static_cast<uint8_t>(instrument + 1);
  return c;
}

Song read_score(const char *path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "gen_music: cannot read %s\n", path);
    std::exit(1);
  }
  Song song;
  std::string line;
  // Non-null between "pattern" and "end"; it points at the pattern being filled.
  std::vector<Cell> *pat = nullptr;
  std::map<int, std::pair<int, std::vector<std::string>>> chan;  // channel -> (instrument, tokens)
  // Spreads each channel's tokens evenly over the rows. For example, with 64 rows and 16 tokens
  // the step is 4 and token i lands on row 4i. The token count must divide the row count, and
  // channels with no line stay empty.
  auto close_pattern = [&]() {
    for (auto &[ch, it] : chan) {
      const int count = static_cast<int>(it.second.size());
      if (count == 0 || song.rows % count) fail("channel " + std::to_string(ch) + " has " + std::to_string(count) +
                                                " tokens, which do not divide " + std::to_string(song.rows) + " rows");
      const int step = song.rows / count;
      for (int i = 0; i < count; i++) (*pat)[static_cast<size_t>(i * step) * song.channels + ch - 1] = make_cell(song, it.second[i], it.first);
    }
    chan.clear();
    pat = nullptr;
  };
  while (std::getline(in, line)) {
    g_line++;
    // '#' starts a comment at the start of a word only: C#4 is a note.
    for (size_t i = 0; i < line.size(); i++) {
      // Cuts the line at a '#' that starts a word, so "C#4" survives but "# text" and "x #y" are
      // trimmed.
      if (line[i] == '#' && (i == 0 || isspace(static_cast<unsigned char>(line[i - 1])))) {
        line.resize(i);
        break;
      }
    }
    std::istringstream ls(line);
    std::vector<std::string> w;
    for (std::string t; ls >> t;) w.push_back(t);
    if (w.empty()) continue;
    const std::string &k = w[0];
    // Inside a pattern, any line other than "end" must be a channel line.
    if (pat) {
      if (k == "end") {
        close_pattern();
        continue;
      }
      const int ch = to_int(k);
      if (ch < 1 || ch > song.channels || w.size() < 3) fail("bad pattern line");
      // A second line for the same channel appends its tokens and replaces the instrument.
      auto &slot = chan[ch];
      slot.first = find_instrument(song, w[1]);
      for (size_t i = 2; i < w.size(); i++) expand(song, w[i], 0, slot.second, 0);
      continue;
    }
    if (k == "title") {
      // Takes the raw text after the keyword, so the title keeps its inner spaces; only the ends
      // are trimmed.
      song.title = line.substr(line.find("title") + 5);
      song.title.erase(0, song.title.find_first_not_of(" \t"));
      song.title.erase(song.title.find_last_not_of(" \t") + 1);
    } else if (k == "speed" && w.size() == 2) {
      song.speed = to_int(w[1]);
    } else if (k == "bpm" && w.size() == 2) {
      song.bpm = to_int(w[1]);
    } else if (k == "rows" && w.size() == 2) {
      song.rows = to_int(w[1]);
    } else if (k == "channels" && w.size() == 2) {
      song.channels = to_int(w[1]);
      // The upper limit of 32 channels follows the XM format.
      if (song.channels < 1 || song.channels > 32) fail("1 to 32 channels");
    } else if (k == "instrument" && w.size() >= 2) {
      Instrument ins;
      ins.name = w[1];
      for (size_t i = 2; i < w.size(); i++) {
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos) fail("expected key=value: " + w[i]);
        const std::string key = w[i].substr(0, eq), val = w[i].substr(eq + 1);
        if (key == "wave") ins.wave = val;
        else if (key == "duty") ins.duty = std::atof(val.c_str());
        else if (key == "harmonics") ins.harmonics = to_int(val);
        else if (key == "volume") ins.volume = std::clamp(to_int(val), 0, 64);
        else if (key == "pan") ins.pan = std::clamp(to_int(val), 0, 255);
        else if (key == "sustain") ins.sustain = to_int(val);
        else if (key == "fadeout") ins.fadeout = std::clamp(to_int(val), 0, 0xfff);
        else if (key == "relnote") ins.relnote = to_int(val);
        else if (key == "partials" || key == "env") {
          for (const std::string &p : split(val, ',')) {
            const auto xy = split(p, ':');
            if (xy.size() != 2) fail("expected a:b in " + w[i]);
            if (key == "partials") ins.partials.push_back({to_int(xy[0]), std::atof(xy[1].c_str())});
            else ins.env.push_back({to_int(xy[0]), std::clamp(to_int(xy[1]), 0, 64)});
          }
        } else {
          fail("unknown instrument setting " + key);
        }
      }
      // The XM instrument header has room for exactly 12 volume envelope points.
      if (ins.env.size() > 12) fail("at most 12 envelope points");
      if (ins.sustain >= static_cast<int>(ins.env.size())) fail("sustain point beyond the envelope");
      // Synthesised at once, so the shared noise state follows the order of instrument lines.
      synthesise(ins);
      song.instruments.push_back(ins);
    } else if (k == "drum" && w.size() == 4) {
      const int n = parse_note(w[3]);
      if (n < 0) fail("bad drum note " + w[3]);
      // The instrument must already be defined above this line.
      song.drums[w[1]] = {find_instrument(song, w[2]), n};
    } else if (k == "phrase" && w.size() >= 3) {
      // Tokens are stored raw and expanded only when a pattern line uses them, so a phrase may
      // name phrases that are defined later but before that use.
      song.phrases[w[1]] = std::vector<std::string>(w.begin() + 2, w.end());
    } else if (k == "pattern" && w.size() == 2) {
      song.pattern_names.push_back(w[1]);
      song.patterns.emplace_back(static_cast<size_t>(song.rows) * song.channels);
      pat = &song.patterns.back();
    } else if (k == "order") {
      for (size_t i = 1; i < w.size(); i++) {
        const auto it = std::find(song.pattern_names.begin(), song.pattern_names.end(), w[i]);
        if (it == song.pattern_names.end()) fail("unknown pattern " + w[i]);
        song.order.push_back(static_cast<int>(it - song.pattern_names.begin()));
      }
    } else {
      fail("cannot read: " + line);
    }
  }
  if (pat) fail("pattern without end");
  // The XM header has a fixed 256-byte order table.
  if (song.order.empty() || song.order.size() > 256) fail("the order needs 1 to 256 entries");
  return song;
}

// ---- XM writing ----
struct Out {
  std::vector<uint8_t> b;
  void u8(int v) { b.push_back(static_cast<uint8_t>(v)); }
  void u16(int v) { u8(v & 0xff), u8((v >> 8) & 0xff); }
  void u32(uint32_t v) { u16(static_cast<int>(v & 0xffff)), u16(static_cast<int>(v >> 16)); }
  void text(const std::string &s, size_t n) {
    for (size_t i = 0; i < n; i++) u8(i < s.size() ? s[i] : 0);
  }
  void zeros(size_t n) { b.insert(b.end(), n, 0); }
};

std::vector<uint8_t> write_xm(const Song &s) {
  Out o;
  o.text("Extended Module: ", 17);
  o.text(s.title, 20);
  o.u8(0x1a);
  o.text("zibrace gen_music", 20);
  // The 0x0104 version value, followed by the header size counted from that field: 4 + 8 * 2 + 256
  // = 276.
  o.u16(0x0104);
  o.u32(276);
  o.u16(static_cast<int>(s.order.size()));
  o.u16(0);  // restart at the beginning
  o.u16(s.channels);
  o.u16(static_cast<int>(s.patterns.size()));
  o.u16(static_cast<int>(s.instruments.size()));
  o.u16(1);  // linear frequency table
  o.u16(s.speed);
  o.u16(s.bpm);
  for (int i = 0; i < 256; i++) o.u8(i < static_cast<int>(s.order.size()) ? s.order[i] : 0);

  for (const auto &p : s.patterns) {
    Out d;
    for (const Cell &c : p) {
      // The high bit marks a packed cell, and the low bits say which bytes follow. An empty cell
      // is the single byte 0x80.
      const int mask = 0x80 | (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0);
      d.u8(mask);
      if (c.note) d.u8(c.note);
      if (c.instrument) d.u8(c.instrument);
      if (c.volume) d.u8(c.volume);
    }
    // Pattern header length: 4 + 1 + 2 + 2 = 9 bytes.
    o.u32(9);
    o.u8(0);
    o.u16(s.rows);
    o.u16(static_cast<int>(d.b.size()));
    o.b.insert(o.b.end(), d.b.begin(), d.b.end());
  }

  for (const Instrument &in : s.instruments) {
    const size_t start = o.b.size();
    // Instrument header size. The fields written below come to 241 bytes, and the zeros at the end
    // pad the header to 263.
    o.u32(263);
    o.text(in.name, 22);
    o.u8(0);
    o.u16(1);
    o.u32(40);
    o.zeros(96);  // every note plays the one sample
    for (int i = 0; i < 12; i++) {
      o.u16(i < static_cast<int>(in.env.size()) ? in.env[i].first : 0);
      o.u16(i < static_cast<int>(in.env.size()) ? in.env[i].second : 0);
    }
    o.zeros(48);  // no pan envelope
    o.u8(static_cast<int>(in.env.size()));
    o.u8(0);
    // Point 0 is written when sustain is -1; the flag byte below then leaves sustain off.
    o.u8(std::max(0, in.sustain));
    o.u8(0);
    o.u8(0);
    o.zeros(3);
    // Bit 1 turns the volume envelope on and bit 2 enables sustain; with no points the byte stays
    // 0.
    o.u8(in.env.empty() ? 0 : 1 | (in.sustain >= 0 ? 2 : 0));
    o.u8(0);
    o.zeros(4);  // no auto-vibrato
    o.u16(in.fadeout);
    o.zeros(263 - (o.b.size() - start));
    // Sample header, then delta-coded 8-bit data.
    o.u32(static_cast<uint32_t>(in.data.size()));
    o.u32(0);
    // Pitched waves loop over the whole sample from 0; drums get loop length 0.
    o.u32(in.looped ? static_cast<uint32_t>(in.data.size()) : 0);
    o.u8(in.volume);
    o.u8(0);
    o.u8(in.looped ? 1 : 0);
    o.u8(in.pan);
    // The relative note is stored as a signed byte, so negative relnote values round-trip.
    o.u8(static_cast<uint8_t>(static_cast<int8_t>(in.relnote)));
    o.u8(0);
    o.text(in.name, 22);
    int8_t prev = 0;
    for (int8_t v : in.data) {
      // Stores each sample's difference from the previous one, wrapping modulo 256. For example,
      // 120 then -120 gives (uint8)(-240) = 16.
      o.u8(static_cast<uint8_t>(v - prev));
      prev = v;
    }
  }
  return o.b;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_music SCORE OUT.xm\n");
    return 2;
  }
  const Song song = read_score(argv[1]);
  const std::vector<uint8_t> xm = write_xm(song);
  FILE *f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(xm.data(), 1, xm.size(), f) != xm.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "gen_music: cannot write %s\n", argv[2]);
    return 1;
  }
  // Each tick lasts 2.5 / bpm seconds. For example, 4 orders × 64 rows × speed 6 × 2.5 / 125 bpm
  // gives 30.72 s.
  const double seconds = song.order.size() * song.rows * song.speed * 2.5 / song.bpm;
  std::printf("%s: %d channels, %zu patterns, %zu orders, %zu instruments, %.1f s before it loops\n", argv[2],
              song.channels, song.patterns.size(), song.order.size(), song.instruments.size(), seconds);
  return 0;
}
