/* built_modules.h - the smallest MOD, S3M and XM files that play one known note: one sample of
 * two cycles of a 32-frame square wave, looped, struck on row 0 of channel 0. Playing it
 * gives a tone of (sample rate) / 32 Hz, so the rate a player uses can be measured from its
 * output. */
#ifndef ZIB_FIDELITY_BUILT_MODULES_H
#define ZIB_FIDELITY_BUILT_MODULES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace built {

using Bytes = std::vector<uint8_t>;

inline void put(Bytes &b, std::initializer_list<int> v) {
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
}
inline void le16(Bytes &b, int v) { put(b, {v & 255, (v >> 8) & 255}); }
inline void le32(Bytes &b, uint32_t v) {
  le16(b, static_cast<int>(v & 0xFFFF));
  le16(b, static_cast<int>(v >> 16));
}
inline void be16(Bytes &b, int v) { put(b, {(v >> 8) & 255, v & 255}); }
inline void text(Bytes &b, const char *s, size_t n) {
  for (size_t i = 0; i < n; i++) b.push_back(static_cast<uint8_t>(*s ? *s++ : 0));
}
inline void pad_to(Bytes &b, size_t n) {
  if (b.size() < n) b.resize(n, 0);
}

constexpr int kWaveFrames = 64;  // two cycles
constexpr int kCycleFrames = 32;

// Signed 8-bit square wave, two cycles.
inline std::vector<int> wave() {
  std::vector<int> w;
  for (int i = 0; i < kWaveFrames; i++) w.push_back((i % kCycleFrames) < kCycleFrames / 2 ? 100 : -100);
  return w;
}

/* A 4-channel MOD: sample 1 with the finetune (0..15), the note as an Amiga period. */
inline Bytes mod(int period, int finetune) {
  Bytes b;
  text(b, "pitch", 20);
  for (int i = 0; i < 31; i++) {
    text(b, i == 0 ? "square" : "", 22);
    be16(b, i == 0 ? kWaveFrames / 2 : 0);
    put(b, {i == 0 ? finetune & 15 : 0, i == 0 ? 64 : 0});
    be16(b, 0);
    be16(b, i == 0 ? kWaveFrames / 2 : 0);
  }
  put(b, {1, 0});
  pad_to(b, b.size() + 128);
  text(b, "M.K.", 4);
  const size_t pattern = b.size();
  pad_to(b, pattern + 64 * 4 * 4);
  b[pattern + 0] = static_cast<uint8_t>((period >> 8) & 15);  // sample high nibble 0
  b[pattern + 1] = static_cast<uint8_t>(period & 255);
  b[pattern + 2] = 0x10;  // sample 1
  for (int v : wave()) b.push_back(static_cast<uint8_t>(v));
  return b;
}

/* A 2-channel S3M: instrument 1 at the middle-C rate c2spd, the note byte (octave, semitone). */
inline Bytes s3m(int note, int c2spd) {
  constexpr size_t kInstrument = 112, kData = 176, kPattern = 208;
  Bytes b;
  text(b, "pitch", 28);
  put(b, {0x1A, 16, 0, 0});
  le16(b, 2);  // orders
  le16(b, 1);  // instruments
  le16(b, 1);  // patterns
  le16(b, 0);
  le16(b, 0x1320);
  le16(b, 2);  // unsigned samples
  text(b, "SCRM", 4);
  put(b, {64, 6, 125, 0xB0, 0, 0});
  pad_to(b, 64);
  put(b, {0, 8});
  for (int i = 2; i < 32; i++) put(b, {255});
  put(b, {0, 255});  // orders: pattern 0, end
  le16(b, kInstrument / 16);
  le16(b, kPattern / 16);
  pad_to(b, kInstrument);
  put(b, {1});
  text(b, "square", 12);
  put(b, {0});
  le16(b, kData / 16);
  le32(b, kWaveFrames);
  le32(b, 0);
  le32(b, kWaveFrames);
  put(b, {64, 0, 0, 1});  // volume, reserved, packing, looped
  le32(b, static_cast<uint32_t>(c2spd));
  pad_to(b, b.size() + 12);
  text(b, "square", 28);
  text(b, "SCRS", 4);
  pad_to(b, kData);
  for (int v : wave()) b.push_back(static_cast<uint8_t>(v + 128));
  pad_to(b, kPattern);
  Bytes rows = {32, static_cast<uint8_t>(note), 1, 0};  // channel 0: note and instrument
  rows.resize(rows.size() + 63, 0);                       // the other rows are empty
  le16(b, static_cast<int>(rows.size() + 2));
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

/* A 1-channel XM: one instrument whose sample has the finetune (-128..127) and relative note;
 * the note is an XM note number (49 = C-4). */
inline Bytes xm(int note, int finetune, int relative, bool linear) {
  Bytes b;
  text(b, "Extended Module: ", 17);
  text(b, "pitch", 20);
  put(b, {0x1A});
  text(b, "tracker", 20);
  le16(b, 0x104);
  le32(b, 276);
  for (int v : {1, 0, 1, 1, 1, linear ? 1 : 0, 6, 125}) le16(b, v);
  pad_to(b, b.size() + 256);  // order 0 = pattern 0
  Bytes cells = {0x83, static_cast<uint8_t>(note), 1};
  cells.resize(cells.size() + 63, 0x80);
  le32(b, 9);
  put(b, {0});
  le16(b, 64);
  le16(b, static_cast<int>(cells.size()));
  b.insert(b.end(), cells.begin(), cells.end());
  const size_t instrument = b.size();
  le32(b, 263);
  text(b, "square", 22);
  put(b, {0});
  le16(b, 1);
  le32(b, 40);
  pad_to(b, instrument + 263);  // note map all sample 0, envelopes off
  le32(b, kWaveFrames);
  le32(b, 0);
  le32(b, kWaveFrames);
  put(b, {64, finetune & 255, 1, 128, relative & 255, 0});
  text(b, "square", 22);
  int previous = 0;  // delta coding
  for (int v : wave()) {
    b.push_back(static_cast<uint8_t>(v - previous));
    previous = v;
  }
  return b;
}

inline std::string write(const std::string &name, const Bytes &b) {
  FILE *f = std::fopen(name.c_str(), "wb");
  if (f) {
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
  return name;
}

}  // namespace built

#endif
