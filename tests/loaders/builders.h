/* builders.h - readable byte builders for module fixtures, and the helpers every loader test
 * shares (a temporary file, a quiet Allegro, playing a module silently). */
#ifndef ZIB_TESTS_LOADERS_BUILDERS_H
#define ZIB_TESTS_LOADERS_BUILDERS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "music/inspect.h"
#include "music/music.h"
#include "music/voice.h"

struct Bytes {
  std::vector<uint8_t> b;

  Bytes &u8(int v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes &le16(int v) { return u8(v).u8(v >> 8); }
  Bytes &le32(uint32_t v) { return le16(static_cast<int>(v & 0xFFFF)).le16(static_cast<int>(v >> 16)); }
  Bytes &be16(int v) { return u8(v >> 8).u8(v); }
  Bytes &be32(uint32_t v) { return be16(static_cast<int>(v >> 16)).be16(static_cast<int>(v & 0xFFFF)); }
  // Text padded with zero bytes (or cut) to exactly n bytes.
  Bytes &text(const std::string &s, size_t n) {
    for (size_t i = 0; i < n; i++) u8(i < s.size() ? s[i] : 0);
    return *this;
  }
  Bytes &raw(const std::string &s) { return text(s, s.size()); }
  Bytes &fill(size_t n, int v = 0) {
    b.insert(b.end(), n, static_cast<uint8_t>(v));
    return *this;
  }
  // Pads with zeros up to an absolute offset.
  Bytes &to(size_t offset) {
    if (b.size() < offset) fill(offset - b.size());
    return *this;
  }
  Bytes &append(const Bytes &o) {
    b.insert(b.end(), o.b.begin(), o.b.end());
    return *this;
  }
  size_t size() const { return b.size(); }
  void put16le(size_t at, int v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  }
};

inline std::string write_file(const std::string &name, const std::vector<uint8_t> &data) {
  FILE *f = std::fopen(name.c_str(), "wb");
  if (f) {
    if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
  return name;
}

inline std::vector<uint8_t> read_file(const std::string &name) {
  std::vector<uint8_t> data;
  FILE *f = std::fopen(name.c_str(), "rb");
  if (!f) return data;
  int c;
  while ((c = std::fgetc(f)) != EOF) data.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return data;
}

// Allegro without display, sound or timer: enough for packfiles, samples and datafiles.
class LoaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool started = false;
    if (!started) {
      install_allegro(SYSTEM_NONE, &errno, atexit);
      started = true;
    }
  }
  void SetUp() override {
    enable_mod15 = 0;
    s3m_all_channels = -1;
  }
  const NOTE_INFO &cell(const ZODED *m, int pattern, int row, int channel) {
    return m->patterns[pattern].notes[row * m->channel_count + channel];
  }
};

// Plays a module for a number of ticks through the real player with silent voices.
inline void play_silently(ZODED *m, int ticks) {
  static bool installed = false;
  if (!installed) {
    music_set_voice_ops(music_silent_voice_ops());
    installed = music_install(32) == 1;
  }
  music_play(m, 1);
  for (int i = 0; i < ticks; i++) music_tick();
  music_stop();
}

// The corpus folder, or empty when the shared files are not there.
inline std::string corpus_dir() {
  const char *shared = std::getenv("ZIB_SHARED_DIR");
  if (!shared) return "";
  const std::string dir = std::string(shared) + "/modules";
  FILE *f = std::fopen((dir + "/REFERENCE.tsv").c_str(), "r");
  if (!f) return "";
  std::fclose(f);
  return dir;
}

#endif
