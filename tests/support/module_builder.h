// Builds small modules in memory for the player tests and benchmarks. The result is allocated the
// way the loaders allocate (malloc family), so music_destroy frees it.
#ifndef ZIB_TESTS_SUPPORT_MODULE_BUILDER_H
#define ZIB_TESTS_SUPPORT_MODULE_BUILDER_H

#include <cstdlib>
#include <cstring>
#include <vector>

#include "music/music.h"

// One pattern entry. A zero field means that part of the cell is empty. build copies the fields
// into NOTE_INFO in the order sample, note, volume, effect, parameter.
struct Cell {
  int note = 0;
  int sample = 0;
  int volume = 0;
  int effect = 0;
  int parameter = 0;
};

// Cell helpers: note(f, s), fx(effect, parameter), and both.
inline Cell note(int n, int sample = 0) { return Cell{n, sample, 0, 0, 0}; }
// An effect with no note or sample, for rows that only change a running note.
inline Cell fx(int effect, int parameter) { return Cell{0, 0, 0, effect, parameter}; }
inline Cell note_fx(int n, int sample, int effect, int parameter) {
  return Cell{n, sample, 0, effect, parameter};
}
inline Cell volcol(int n, int sample, int volume) { return Cell{n, sample, volume, 0, 0}; }

// The defaults give a 1000-byte, full-volume, centre-panned sample with loop 0. build gives it an
// 8-bit, zero-filled SAMPLE.
struct SampleSpec {
  int length = 1000;
  int volume = 64;
  int tuning = 8363;  // middle-C rate, or finetune + 128 with FLAG_XM
  int loop = 0;
  int relative_note = 0;
  int pan = 128;
};

class ModuleBuilder {
 public:
  // channels fixes the stride of every pattern's cells, so it cannot change after patterns are
  // added.
  explicit ModuleBuilder(int channels, int flags = 0) : channels_(channels), flags_(flags) {}

  ModuleBuilder &speed(int s) { speed_ = s; return *this; }
  ModuleBuilder &tempo(int t) { tempo_ = t; return *this; }
  ModuleBuilder &global_volume(int g) { global_volume_ = g; return *this; }
  ModuleBuilder &restart(int r) { restart_ = r; return *this; }
  ModuleBuilder &orders(std::vector<int> o) { orders_ = std::move(o); return *this; }
  // Applied after the default pans in build. A later call for the same channel wins.
  ModuleBuilder &channel_pan(int c, int pan) { pans_.push_back({c, pan}); return *this; }

  // Returns the 1-based number a cell uses.
  int sample(SampleSpec s = {}) { samples_.push_back(s); return static_cast<int>(samples_.size()); }
  int instrument(const INSTRUMENT_INFO &in) {
    instruments_.push_back(in);
    return static_cast<int>(instruments_.size());
  }
  // Returns the 0-based pattern index.
  int pattern(int rows) {
    // Cells are row-major and zero-initialised. For example, 64 rows of 4 channels make 256 empty
    // cells.
    patterns_.push_back(std::vector<Cell>(static_cast<size_t>(rows) * channels_));
    return static_cast<int>(patterns_.size()) - 1;
  }
  ModuleBuilder &cell(int pattern, int row, int channel, Cell c) {
    // Nothing checks the indices. With 4 channels, row 2, channel 1 is cell 2*4+1 = 9.
    patterns_[pattern][static_cast<size_t>(row) * channels_ + channel] = c;
    return *this;
  }

  // Everything is calloc'd, including the struct and its arrays, and the caller owns the result.
  // The builder itself is not changed, so build can be called again for a fresh copy.
  ZODED *build() const {
    ZODED *m = static_cast<ZODED *>(std::calloc(1, sizeof(ZODED)));
    std::strcpy(m->name, "test");
    m->flags = flags_;
    m->speed = speed_;
    m->tempo = tempo_;
    m->global_volume = global_volume_;
    m->restart_position = restart_;
    m->channel_count = channels_;
    std::vector<int> o = orders_;
    // With no orders set, each pattern plays once, in the order it was created.
    if (o.empty())
      for (size_t i = 0; i < patterns_.size(); i++) o.push_back(static_cast<int>(i));
    m->song_length = static_cast<int>(o.size());
    // At most 256 order entries are copied into the fixed array.
    for (size_t i = 0; i < o.size() && i < 256; i++) m->orders[i] = o[i];
    // Default pans for all 64 channels repeat left, right, right, left: channels 0 and 3 get 0,
    // channels 1 and 2 get 255.
    for (int c = 0; c < 64; c++) m->channel_pan[c] = (c % 4 == 0 || c % 4 == 3) ? 0 : 255;
    for (auto &p : pans_) m->channel_pan[p.first] = p.second;

    m->sample_count = static_cast<int>(samples_.size());
    // One extra zeroed entry, so a module with no samples still gets a non-null array.
    m->sample_info = static_cast<SAMPLE_INFO *>(std::calloc(samples_.size() + 1, sizeof(SAMPLE_INFO)));
    m->samples = static_cast<SAMPLE *>(std::calloc(samples_.size() + 1, sizeof(SAMPLE)));
    for (size_t i = 0; i < samples_.size(); i++) {
      const SampleSpec &s = samples_[i];
      SAMPLE_INFO &info = m->sample_info[i];
      info.length = s.length;
      info.volume = s.volume;
      info.tuning = s.tuning;
      info.loop = s.loop;
      info.relative_note = s.relative_note;
      info.pan = s.pan;
      // The loop end is the full length, so a looped sample loops over all of it.
      info.loop_end = s.length;
      SAMPLE &spl = m->samples[i];
      spl.bits = 8;
      spl.freq = 1000;
      spl.priority = 192;
      spl.len = s.length;
      spl.loop_end = s.length;
      spl.param = static_cast<unsigned long>(-1);
      // One zero byte past the length.
      spl.data = std::calloc(s.length + 1, 1);
    }
    m->instrument_count = static_cast<int>(instruments_.size());
    // With no instruments, m->instruments stays null from the calloc of the struct.
    if (!instruments_.empty()) {
      m->instruments =
          static_cast<INSTRUMENT_INFO *>(std::calloc(instruments_.size(), sizeof(INSTRUMENT_INFO)));
      std::memcpy(m->instruments, instruments_.data(), instruments_.size() * sizeof(INSTRUMENT_INFO));
    }
    m->pattern_count = static_cast<int>(patterns_.size());
    m->patterns = static_cast<PATTERN_INFO *>(std::calloc(patterns_.size() + 1, sizeof(PATTERN_INFO)));
    for (size_t p = 0; p < patterns_.size(); p++) {
      const size_t cells = patterns_[p].size();
      // The row count is recovered from the cell count, using the same stride that pattern used.
      m->patterns[p].rows = static_cast<int>(cells / channels_);
      m->patterns[p].notes = static_cast<NOTE_INFO *>(std::calloc(cells + 1, sizeof(NOTE_INFO)));
      for (size_t i = 0; i < cells; i++) {
        const Cell &c = patterns_[p][i];
        m->patterns[p].notes[i] = NOTE_INFO{c.sample, c.note, c.volume, c.effect, c.parameter};
      }
    }
    return m;
  }

 private:
  int channels_;
  int flags_;
  int speed_ = 6, tempo_ = 125, global_volume_ = 64, restart_ = 0;
  std::vector<int> orders_;
  std::vector<std::pair<int, int>> pans_;
  std::vector<SampleSpec> samples_;
  std::vector<INSTRUMENT_INFO> instruments_;
  std::vector<std::vector<Cell>> patterns_;
};

// An instrument mapping every note to one sample, envelopes off unless given.
inline INSTRUMENT_INFO plain_instrument(int sample_index) {
  // The memset zeroes every field, so envelopes and the rest stay off. The loop then points every
  // note at the one sample.
  INSTRUMENT_INFO in;
  std::memset(&in, 0, sizeof in);
  for (int &s : in.note_sample) s = sample_index;
  return in;
}

#endif
