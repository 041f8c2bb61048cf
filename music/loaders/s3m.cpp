// S3M modules, plain or at an offset inside a UMX package. S3M channels are packed onto a dense
// range of engine channels, notes become frequencies, samples become unsigned 8-bit. Every file
// position is checked against the file's size: parapointers outside it give empty patterns or
// samples, and sample data is cut to what the file holds.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "music/loaders/loader.h"

namespace {

// Channel settings and the S3M-to-engine channel map; rebuilt by every load (main flow only).
int channel_setting[32];
int channel_map[32];

constexpr int kPatternRows = 64;

// S3M command (A = 1) -> engine effect; -1 for the S command, 0 for commands that are dropped.
constexpr int kEffectMap[27] = {
    0,                                   // none
    FX_SET_SPEED, FX_POSITION_JUMP, FX_PATTERN_BREAK, FX_S3M_VOLSLIDE,  // A B C D
    FX_S3M_PORTA_DOWN, FX_S3M_PORTA_UP, FX_TONE_PORTA, FX_VIBRATO,      // E F G H
    FX_TREMOR, FX_S3M_ARPEGGIO, FX_S3M_VIBRATO_VOLSLIDE,                // I J K
    FX_S3M_TONE_PORTA_VOLSLIDE, 0, 0, FX_SAMPLE_OFFSET, 0,              // L M N O P
    FX_RETRIG_VOLSLIDE, FX_FINE_TREMOLO, -1, FX_SET_TEMPO,              // Q R S T
    FX_FINE_VIBRATO, FX_SET_GLOBAL_VOLUME, 0, FX_S3M_SET_PAN, 0, 0,     // U V W X Y Z
};

// S3M S command (by its high nibble) -> extended sub-command; EX_NONE for those that are dropped.
constexpr int kExtendedMap[16] = {
    EX_NONE, EX_GLISSANDO, EX_FINETUNE, EX_VIBRATO_WAVE,                      // 0-3
    EX_TREMOLO_WAVE, EX_NONE, EX_NONE, EX_NONE,                               // 4-7
    EX_SET_PAN, EX_NONE, EX_S3M_SET_PAN, EX_PATTERN_LOOP,                     // 8 9 A B
    EX_NOTE_CUT, EX_NOTE_DELAY, EX_PATTERN_DELAY, EX_NONE,                    // C D E F
};

void map_effect(NOTE_INFO *cell) {
  const int command = cell->effect;
  map_effect_code(cell, command < 27 ? kEffectMap[command] : 0, kExtendedMap);
}

int note_frequency(int b) {
  if (b == 254) return NOTE_CUT;
  const int semitone = b & 15;
  if (semitone >= 12) return 0;
  static constexpr int kOctave0[12] = {6848, 6464, 6096, 5760, 5424, 5120,
                                       4832, 4560, 4304, 4064, 3840, 3628};
  return period_to_note_frequency(kOctave0[semitone] >> (b >> 4));
}

// Walks one packed pattern from the reader's position, calling cell(row, what) for each cell's
// leading byte; cell reads the bytes that follow it. Stops at the 64th row end or at the end of
// the file, whichever comes first.
template <typename Cell>
void walk_packed_pattern(Reader *r, Cell cell) {
  int row = 0;
  while (row < kPatternRows) {
    const int b = r->u8();
    if (r->eof) return;
    if (b == 0)
      row++;
    else
      cell(row, b);
  }
}

// Unpacks one pattern from the current position.
void unpack_pattern(Reader *r, ZODED *m, NOTE_INFO *cells) {
  walk_packed_pattern(r, [&](int row, int b) {
    const int mapped = channel_map[b & 31];
    NOTE_INFO scratch = {0, 0, 0, 0, 0};
    NOTE_INFO *cell = mapped >= 0 ? &cells[row * m->channel_count + mapped] : &scratch;
    if (b & 32) {
      cell->note = note_frequency(r->u8());
      cell->sample = r->u8();
      if (cell->sample > m->sample_count) cell->sample = 0;
    }
    if (b & 64) cell->volume = r->u8() + 16;
    if (b & 128) {
      cell->effect = r->u8();
      cell->parameter = r->u8();
      map_effect(cell);
    }
  });
}

// True if the position can hold anything: zero and positions past the end of the file name
// no data (a zero parapointer is how trackers store an empty pattern).
bool holds_data(const Reader &r, int64_t start, int64_t offset) {
  return offset > start && (r.size < 0 || offset < r.size);
}

// Marks the channels that carry data in the pattern at the reader's position.
void mark_used_channels(Reader *r, bool *used) {
  walk_packed_pattern(r, [&](int, int b) {
    if (channel_setting[b & 31] < 32) used[b & 31] = true;
    r->skip((b & 32 ? 2 : 0) + (b & 64 ? 1 : 0) + (b & 128 ? 2 : 0));
  });
}

// File header, from the module's start.
constexpr int kNameSize = 28;
constexpr int64_t kCountsAt = 32;         // orders, instruments, patterns: 2 bytes each
constexpr int64_t kSampleFormatAt = 42;   // 1: signed sample data
constexpr int64_t kGlobalVolumeAt = 48;   // then speed and tempo, a byte each
constexpr int64_t kPanMarkerAt = 53;      // 252: a pan table follows the parapointers
constexpr int64_t kChannelSettingsAt = 64;
constexpr int64_t kOrdersAt = 96;         // orders, then the parapointers (2 bytes each)
// Instrument header, from its start (byte 0 is its type, 1 for a sample).
constexpr int64_t kSampleMemSegAt = 13;   // 3 bytes: the data's parapointer, high byte first
constexpr int64_t kSampleVolumeAt = 28;   // after length, loop start and loop end (4 each)
constexpr int64_t kSampleFlagsAt = 31;
constexpr int64_t kSampleRateAt = 32;     // middle-C rate, 4 bytes
constexpr int64_t kSampleTagAt = 76;      // "SCRS", after the 28-byte name

// What the parts of a load hand on to each other. Each part returns false once it has failed the
// load (fail_load has freed the module and closed the file).
struct S3mLayout {
  const char *path = nullptr;
  int64_t start = 0;           // the module's start in the file
  int instruments = 0;
  int file_patterns = 0;
  bool signed_data = false;
  int pan_marker = 0;
  int pan_bytes[32] = {0};
  std::vector<int> orders;     // the order list without its markers
  int highest = -1;            // highest pattern the orders name
  std::vector<int64_t> para;   // file positions of the instruments, then of the patterns
};

// A sample without points; its small block is charged like any other.
bool empty_sample(Reader *r, SAMPLE *s) { return r->charge(1) && give_empty_data(s); }

// Reads instrument i's header and data. False only when memory or the load's budget runs out:
// several instruments may name the same data, and each copy of it is charged.
bool load_sample(Reader *r, ZODED *m, int64_t start, int64_t header, bool signed_data, int i) {
  SAMPLE *s = &m->samples[i];
  SAMPLE_INFO *info = &m->sample_info[i];
  init_sample(s, 8, 0);
  if (!holds_data(*r, start, header) || !r->seek(header) || r->u8() != 1)
    return empty_sample(r, s);
  r->skip(kSampleMemSegAt - 1);
  const int hi = r->u8(), lo = r->u8(), mid = r->u8();
  const int64_t data_at = start + ((static_cast<int64_t>(hi) << 16 | mid << 8 | lo) << 4);
  const uint32_t length = r->le32();
  const uint32_t loop_start = r->le32(), loop_end = r->le32();
  info->volume = r->u8();
  r->skip(kSampleFlagsAt - (kSampleVolumeAt + 1));
  const int flags = r->u8();
  info->tuning = static_cast<int>(r->le32() & 0xFFFF);
  r->skip(kSampleTagAt - (kSampleRateAt + 4));
  char tag[4] = {0, 0, 0, 0};
  r->block(tag, 4);
  s->freq = info->tuning;
  // Keep only the points the file really holds; a header that names none gives an empty sample.
  const int width = flags & 4 ? 2 : 1;
  int64_t points = length;
  if (r->eof || std::memcmp(tag, "SCRS", 4) != 0 || r->size < 0) points = 0;
  if (points > 0) {
    const int64_t there = data_at < r->size ? (r->size - data_at) / width : 0;
    if (points > there) points = there;
  }
  info->length = static_cast<int>(points);
  info->loop_start = static_cast<int>(loop_start);
  info->loop_end = static_cast<int>(loop_end);
  s->len = static_cast<unsigned long>(points);
  s->loop_start = loop_start;
  s->loop_end = loop_end;
  if (points == 0) {
    s->loop_start = s->loop_end = 0;
    return empty_sample(r, s);
  }
  unsigned char *data = static_cast<unsigned char *>(r->alloc(points, 1));
  if (!data) return false;
  s->data = data;
  if (!r->seek(data_at)) return give_empty_data(s);
  if (width == 2) {
    for (int64_t k = 0; k < points; k++) data[k] = static_cast<unsigned char>(r->le16() >> 8);
  } else {
    r->block(data, points);
  }
  if (signed_data)
    for (int64_t k = 0; k < points; k++) data[k] ^= 0x80;
  info->loop = flags & 1 ? LOOP_ON : 0;
  clip_sample_loop(s, info);
  return true;
}

bool read_header(Reader *r, ZODED *m, S3mLayout *x) {
  const int64_t start = x->start;
  r->skip(start);
  r->block(m->name, kNameSize);
  r->skip(kCountsAt - kNameSize);
  const int order_count = r->le16();
  x->instruments = r->le16();
  x->file_patterns = r->le16();
  // The orders and parapointers follow the 96-byte header: a file without room for them is cut
  // short, and its counts must not size any table.
  const int64_t tables =
      kOrdersAt + order_count + 2 * (static_cast<int64_t>(x->instruments) + x->file_patterns);
  if (r->eof || (r->size >= 0 && r->size < start + tables))
    return fail_load(m, r, "S3M file is truncated");
  m->sample_info = static_cast<SAMPLE_INFO *>(r->alloc(x->instruments, sizeof(SAMPLE_INFO)));
  m->samples = static_cast<SAMPLE *>(r->alloc(x->instruments, sizeof(SAMPLE)));
  if (!m->sample_info || !m->samples)
    return fail_load(m, r, "%s",
                     alloc_error(*r, "Unable to allocate enough memory for SAMPLE or SAMPLE_INFO"));
  r->skip(kSampleFormatAt - (kCountsAt + 6));
  x->signed_data = r->le16() == 1;
  r->skip(kGlobalVolumeAt - (kSampleFormatAt + 2));
  m->global_volume = r->u8();
  m->speed = r->u8();
  m->tempo = r->u8();
  if (m->speed == 0) m->speed = 6;
  if (m->tempo == 0) m->tempo = 125;
  r->skip(kPanMarkerAt - (kGlobalVolumeAt + 3));
  x->pan_marker = r->u8();
  r->skip(kChannelSettingsAt - (kPanMarkerAt + 1));
  for (int &setting : channel_setting) setting = r->u8();
  // The order list is read whole; entries 254 and 255 are markers and are dropped, and at most
  // 256 entries fit the order table.
  for (int i = 0; i < order_count; i++) {
    const int o = r->u8();
    if (o >= 254 || static_cast<int>(x->orders.size()) >= kMaxOrders) continue;
    x->orders.push_back(o);
    if (o > x->highest) x->highest = o;
  }
  const size_t para_count = static_cast<size_t>(x->instruments) + x->file_patterns;
  if (!r->charge(static_cast<int64_t>(para_count * sizeof(int64_t))))
    return fail_load(m, r, "%s", kOverBudget);
  x->para.resize(para_count);
  for (int64_t &p : x->para) p = start + static_cast<int64_t>(r->le16()) * 16;
  if (x->pan_marker == 252)
    for (int &b : x->pan_bytes) b = r->u8();
  if (r->eof) return fail_load(m, r, "S3M file is truncated");
  return true;
}

bool read_samples(Reader *r, ZODED *m, const S3mLayout &x) {
  m->sample_count = x.instruments;
  for (int i = 0; i < x.instruments; i++) {
    if (!load_sample(r, m, x.start, x.para[i], x.signed_data, i))
      return fail_load(m, r, "%s",
                       alloc_error(*r, "Unable to allocate enough memory for data sample"));
    if (!r->f) return fail_load(m, r, "Unable to open %s", x.path);
  }
  return true;
}

// Packs the S3M channels in use onto engine channels 0.. and gives them their pans.
bool map_channels(Reader *r, ZODED *m, const S3mLayout &x) {
  for (int &c : channel_map) c = -1;
  bool used[32] = {false};
  if (s3m_all_channels == -1) {
    for (int c = 0; c < 32; c++) used[c] = channel_setting[c] < 32;
  } else {
    for (int p = 0; p < x.file_patterns; p++) {
      const int64_t at = x.para[x.instruments + p];
      if (holds_data(*r, x.start, at) && r->seek(at + 2)) mark_used_channels(r, used);
      if (!r->f) return fail_load(m, r, "Unable to open %s", x.path);
    }
  }
  m->channel_count = 0;
  for (int c = 0; c < 32; c++)
    if (used[c]) channel_map[c] = m->channel_count++;
  for (int c = 0; c < 32; c++) {
    const int e = channel_map[c];
    if (e < 0 || channel_setting[c] >= 16) continue;
    m->channel_pan[e] = channel_setting[c] < 8 ? 64 : 192;
    if (x.pan_marker == 252 && (x.pan_bytes[c] & 32)) m->channel_pan[e] = (x.pan_bytes[c] & 15) * 17;
  }
  return true;
}

bool read_patterns(Reader *r, ZODED *m, const S3mLayout &x) {
  m->song_length = static_cast<int>(x.orders.size());
  for (int i = 0; i < m->song_length; i++) m->orders[i] = x.orders[i];
  const int patterns = x.highest + 1 > 0 ? x.highest + 1 : 1;
  // Every pattern the orders name gets a full grid, also when the file holds nothing for it.
  const int cells = kPatternRows * (m->channel_count > 0 ? m->channel_count : 1);
  if (!alloc_patterns(r, m, patterns, kPatternRows, cells)) return false;
  for (int p = 0; p < patterns && p < x.file_patterns; p++) {
    const int64_t at = x.para[x.instruments + p];
    if (!holds_data(*r, x.start, at)) continue;
    if (!r->seek(at + 2)) return fail_load(m, r, "Unable to open %s", x.path);
    unpack_pattern(r, m, m->patterns[p].notes);
  }
  return true;
}

}  // namespace

int detect_s3m(const char *path) { return file_has_tag(path, 44, "SCRM", 4, 0); }

ZODED *load_s3m(const char *path, int offset) {
  Reader r;
  if (!reader_open(&r, path)) {
    music_set_error("Unable to open %s", path);
    return nullptr;
  }
  ZODED *m = new_module();
  if (!m) {
    reader_close(&r);
    return nullptr;
  }
  S3mLayout x;
  x.path = path;
  x.start = offset > 0 ? offset : 0;
  if (!read_header(&r, m, &x) || !read_samples(&r, m, x) || !map_channels(&r, m, x) ||
      !read_patterns(&r, m, x))
    return nullptr;
  reader_close(&r);
  music_lock(m);
  return m;
}
