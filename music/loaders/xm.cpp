// XM modules ("Extended Module: "), plain or at an offset inside a UMX package. Notes stay note
// numbers (FLAG_XM), instruments keep their note maps and envelopes, and the samples of all
// instruments go into one table that ends with a silent sample. Counts are held to the engine's
// tables, file positions to the file's size, and sample data to the bytes the file holds.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "music/loaders/loader.h"

namespace {

// One sample header while the instruments are read (the table grows with the module).
struct XMWAV {
  uint32_t length, loop_start, loop_length;
  int volume, finetune, type, pan, relative_note;
  int vibrato_type, vibrato_sweep, vibrato_depth, vibrato_rate;
  int64_t data_at;  // file position of the sample's data
};

constexpr int kMaxPatterns = 256;
constexpr int kMaxInstruments = 256;

// XM effect number -> engine effect; -1 for E, 0 for effects that are dropped.
constexpr int kEffectMap[36] = {
    FX_ARPEGGIO, FX_XM_PORTA_UP, FX_XM_PORTA_DOWN, FX_TONE_PORTA, FX_VIBRATO,  // 0-4
    FX_XM_TONE_PORTA_VOLSLIDE, FX_XM_VIBRATO_VOLSLIDE, FX_TREMOLO, FX_SET_PAN,  // 5-8
    FX_SAMPLE_OFFSET, FX_XM_VOLSLIDE, FX_POSITION_JUMP, FX_SET_VOLUME,          // 9 A B C
    FX_PATTERN_BREAK, -1, FX_SPEED_TEMPO, FX_SET_GLOBAL_VOLUME,                 // D E F G
    FX_GLOBAL_VOLSLIDE, 0, 0, FX_KEY_OFF, FX_SET_ENVELOPE_POSITION,             // H I J K L
    0, 0, 0, FX_PAN_SLIDE, 0, FX_RETRIG_VOLSLIDE, 0, FX_TREMOR, 0, 0, 0,        // M-W
    FX_EXTRA_FINE_PORTA, 0, 0,                                                  // X Y Z
};

// XM E command (by its high nibble) -> extended sub-command; EX_NONE for those that are dropped.
constexpr int kExtendedMap[16] = {
    EX_NONE, EX_XM_FINE_PORTA_UP, EX_XM_FINE_PORTA_DOWN, EX_GLISSANDO,        // 0-3
    EX_VIBRATO_WAVE, EX_NONE, EX_PATTERN_LOOP, EX_TREMOLO_WAVE,               // 4-7
    EX_NONE, EX_RETRIG, EX_XM_FINE_VOLSLIDE_UP, EX_XM_FINE_VOLSLIDE_DOWN,     // 8 9 A B
    EX_NOTE_CUT, EX_NOTE_DELAY, EX_PATTERN_DELAY, EX_NONE,                    // C D E F
};

void map_effect(NOTE_INFO *cell) {
  const int effect = cell->effect;
  if (effect == 0) return;  // arpeggio keeps its parameter; 0 with 0 is no effect anyway
  map_effect_code(cell, effect < 36 ? kEffectMap[effect] : 0, kExtendedMap);
}

// Unpacks the cells of one pattern from at most `bytes` bytes at the reader's position.
void unpack_pattern(Reader *r, const ZODED *m, NOTE_INFO *cells, int count, int64_t bytes) {
  const int64_t end = r->pos + bytes;
  for (int i = 0; i < count && r->pos < end && !r->eof; i++) {
    NOTE_INFO *cell = &cells[i];
    const int f = r->u8();
    const int mask = f & 0x80 ? f : 0x1F;
    if (!(f & 0x80)) cell->note = f;
    if ((f & 0x80) && (mask & 1)) cell->note = r->u8();
    if (mask & 2) cell->sample = r->u8();
    if (mask & 4) cell->volume = r->u8();
    if (mask & 8) cell->effect = r->u8();
    if (mask & 16) cell->parameter = r->u8();
    if (r->eof || r->pos > end) {  // a cell cut off by the end of the data is dropped
      *cell = NOTE_INFO{0, 0, 0, 0, 0};
      break;
    }
    if (cell->sample > m->instrument_count) cell->sample = cell->note = 0;
    if (cell->note == 97) {
      cell->note = KEY_OFF;
    } else if (cell->note > 97) {
      cell->note = cell->sample = 0;
    }
    map_effect(cell);
  }
}

void read_envelope(Reader *r, int *pos, int *value) {
  for (int i = 0; i < 12; i++) {
    pos[i] = r->le16();
    value[i] = r->le16();
  }
  pos[0] = 0;
}

// Decodes delta-coded points into unsigned 8-bit; 16-bit data keeps its high bytes.
void decode_sample(Reader *r, unsigned char *out, int64_t points, bool wide) {
  if (wide) {
    int16_t value = 0;
    for (int64_t k = 0; k < points; k++) {
      value = static_cast<int16_t>(value + r->le16());
      out[k] = static_cast<unsigned char>((value >> 8) ^ 0x80);
    }
    return;
  }
  r->block(out, points);
  int8_t value = 0;
  for (int64_t k = 0; k < points; k++) {
    value = static_cast<int8_t>(value + static_cast<int8_t>(out[k]));
    out[k] = static_cast<unsigned char>(value) ^ 0x80;
  }
}

// What the parts of a load hand on to each other. Each part returns false once it has failed the
// load (fail_load has freed the module and closed the file).
struct XmLayout {
  const char *path = nullptr;
  int64_t pos = 0;          // file position of the next part
  int file_patterns = 0;    // patterns the file holds
  bool extra = false;       // orders past them play one added empty pattern
  std::vector<XMWAV> wav;   // sample headers of all instruments, in order
};

// File header, from the module's start.
constexpr int64_t kNameAt = 17;        // after "Extended Module: "
constexpr int kNameSize = 20;
constexpr int64_t kHeaderSizeAt = 60;  // after 0x1A, tracker name and version; counts from here
// Instrument header, from its start: size (4), then these.
constexpr int kInstrumentNameSize = 22;
constexpr int kInstrumentTypeSize = 1;
constexpr int64_t kFullInstrumentSize = 30;  // smaller headers stop before the sample map
// Sample header: length, loop start and length (4 each), volume, finetune, type, pan, relative
// note, a reserved byte and the 22-byte name.
constexpr int64_t kSampleHeaderSize = 40;
constexpr int kSampleReservedSize = 1;
constexpr int kSampleNameSize = 22;

bool read_header(Reader *r, ZODED *m, int64_t start, XmLayout *x) {
  r->skip(start + kNameAt);
  r->block(m->name, kNameSize);
  r->skip(kHeaderSizeAt - kNameAt - kNameSize);
  const int64_t header_size = r->le32();
  const int song_length = r->le16();
  m->restart_position = r->le16();
  m->channel_count = r->le16();
  x->file_patterns = r->le16();
  const int instruments = r->le16();
  m->flags = FLAG_XM | (r->le16() & 1 ? FLAG_LINEAR : FLAG_AMIGA);
  m->speed = r->le16();
  m->tempo = r->le16();
  if (m->speed == 0) m->speed = 6;
  if (m->tempo == 0) m->tempo = 125;
  for (int &o : m->orders) o = r->u8();
  m->global_volume = 64;
  if (r->eof) return fail_load(m, r, "XM file is truncated");
  if (m->channel_count < 1 || m->channel_count > kMaxChannels)
    return fail_load(m, r, "Module has an unsupported number of channels");
  if (x->file_patterns > kMaxPatterns) return fail_load(m, r, "XM has too many patterns");
  if (instruments > kMaxInstruments) return fail_load(m, r, "XM has too many instruments");
  m->instrument_count = instruments;  // the cells are checked against it
  // The redirection below runs over the song; the order table holds 256 entries.
  m->song_length = song_length < kMaxOrders ? song_length : kMaxOrders;
  // A restart at or past the song's end names no position to go on from: it is position 0.
  if (m->restart_position >= m->song_length) m->restart_position = 0;
  x->pos = start + kHeaderSizeAt + header_size;
  for (int i = 0; i < m->song_length; i++)
    if (m->orders[i] >= x->file_patterns) {
      m->orders[i] = x->file_patterns;
      x->extra = true;
    }
  return true;
}

bool read_patterns(Reader *r, ZODED *m, XmLayout *x) {
  const int patterns = x->file_patterns + (x->extra ? 1 : 0);
  // The grids follow, each sized by its own header.
  if (!alloc_patterns(r, m, patterns, 0, 0)) return false;
  if (!r->seek(x->pos)) return fail_load(m, r, "Unable to open %s", x->path);
  for (int p = 0; p < x->file_patterns; p++) {
    PATTERN_INFO *pat = &m->patterns[p];
    const int64_t here = x->pos;
    const int64_t header = r->le32();
    r->skip(1);  // packing type
    int rows = r->le16();
    const int64_t data = r->le16();
    // A pattern header cut off by the end of the file leaves the rest of the song empty.
    if (r->eof) rows = 64;
    if (rows > kMaxRows) return fail_load(m, r, "Pattern has too many rows");
    x->pos = here + header;
    pat->rows = rows;
    // A header of a few bytes names a grid of up to 256 rows: the grid is charged to the load.
    const int cells = rows * m->channel_count;
    pat->notes = static_cast<NOTE_INFO *>(r->alloc(cells, sizeof(NOTE_INFO)));
    if (!pat->notes)
      // "memroy": the message as it has always read; kept on purpose.
      return fail_load(m, r, "%s",
                       alloc_error(*r, "Unable to allocate enough memroy for NOTE_INFO"));
    if (r->eof) continue;
    if (!r->seek(x->pos)) return fail_load(m, r, "Unable to open %s", x->path);
    x->pos += data;
    if (data > 0) {
      unpack_pattern(r, m, pat->notes, cells, data);
      if (!r->seek(x->pos)) return fail_load(m, r, "Unable to open %s", x->path);
    }
  }
  if (!r->seek(x->pos)) return fail_load(m, r, "Unable to open %s", x->path);
  if (x->extra) {
    PATTERN_INFO *pat = &m->patterns[x->file_patterns];
    pat->rows = 64;
    pat->notes = static_cast<NOTE_INFO *>(r->alloc(64 * m->channel_count, sizeof(NOTE_INFO)));
    if (!pat->notes)
      return fail_load(m, r, "%s",
                       alloc_error(*r, "Unable to allocate enough memory for NOTE_INFO"));
  }
  return true;
}

// The fields of one instrument after its sample count, up to and with the fade-out. The
// auto-vibrato settings go to vibrato[4] (type, sweep, depth, rate) for its samples.
void read_instrument_fields(Reader *r, INSTRUMENT_INFO *in, int count, int first, int vibrato[4]) {
  for (int &s : in->note_sample) {
    const int v = r->u8();
    // A note naming a sample this instrument does not have plays the silent sample.
    s = v < count ? v + first + 1 : 0;
  }
  read_envelope(r, in->vol_env_pos, in->vol_env_value);
  read_envelope(r, in->pan_env_pos, in->pan_env_value);
  in->vol_env_points = r->u8();
  in->pan_env_points = r->u8();
  if (in->vol_env_points > 12) in->vol_env_points = 12;
  if (in->pan_env_points > 12) in->pan_env_points = 12;
  in->vol_sustain_start = in->vol_sustain_end = r->u8();
  in->vol_loop_start = r->u8();
  in->vol_loop_end = r->u8();
  in->pan_sustain_start = in->pan_sustain_end = r->u8();
  in->pan_loop_start = r->u8();
  in->pan_loop_end = r->u8();
  in->vol_env_type = r->u8();
  in->pan_env_type = r->u8();
  for (int k = 0; k < 4; k++) vibrato[k] = r->u8();
  in->fadeout = r->le16();
  if (in->vol_env_points == 0 && (in->vol_env_type & ENV_ON)) {
    in->vol_env_points = 1;
    in->vol_env_pos[0] = in->vol_env_value[0] = 0;
  }
}

// The sample headers of one instrument, appended to x->wav; the count of headers read.
// Returns -1 once it has failed the load.
int read_sample_headers(Reader *r, ZODED *m, XmLayout *x, int count, const int vibrato[4],
                        int64_t *data_bytes) {
  int64_t data_offset = 0;
  int kept = count;
  for (int k = 0; k < count; k++) {
    std::vector<XMWAV> &wav = x->wav;
    if (wav.size() == wav.capacity()) {  // the table grows: charge the new block, refund the old
      const size_t old = wav.capacity(), grown = old ? 2 * old : 16;
      if (!r->charge(static_cast<int64_t>(grown * sizeof(XMWAV)))) {
        fail_load(m, r, "%s", kOverBudget);
        return -1;
      }
      wav.reserve(grown);
      r->refund(static_cast<int64_t>(old * sizeof(XMWAV)));
    }
    XMWAV w;
    w.length = r->le32();
    w.loop_start = r->le32();
    w.loop_length = r->le32();
    w.volume = r->u8();
    w.finetune = static_cast<int8_t>(r->u8());
    w.type = r->u8() & 31;
    w.pan = r->u8();
    w.relative_note = static_cast<int8_t>(r->u8());
    r->skip(kSampleReservedSize + kSampleNameSize);
    w.vibrato_type = vibrato[0];
    w.vibrato_sweep = vibrato[1];
    w.vibrato_depth = vibrato[2];
    w.vibrato_rate = vibrato[3];
    w.data_at = data_offset;
    data_offset += w.length;
    x->pos += kSampleHeaderSize;
    // A header the file does not hold describes no sample, nor do the ones after it.
    if (r->eof) {
      kept = k;
      break;
    }
    wav.push_back(w);
  }
  *data_bytes = data_offset;
  return kept;
}

bool read_instruments(Reader *r, ZODED *m, XmLayout *x) {
  const int instruments = m->instrument_count;
  if (instruments > 0) {
    m->instruments = static_cast<INSTRUMENT_INFO *>(r->alloc(instruments, sizeof(INSTRUMENT_INFO)));
    if (!m->instruments)
      return fail_load(m, r, "%s",
                       alloc_error(*r, "Unable to allocate enough memory for INSTRUMENT_INFO"));
  }
  for (int i = 0; i < instruments; i++) {
    INSTRUMENT_INFO *in = &m->instruments[i];
    const int64_t here = x->pos;
    const int64_t size = r->le32();
    r->skip(kInstrumentNameSize + kInstrumentTypeSize);
    const int count = r->le16();
    x->pos = here + size;
    // An instrument cut off by the end of the file, like the ones after it, stays silent.
    if (r->eof) break;
    if (size >= kFullInstrumentSize) r->skip(4);  // the sample header size: always 40 in use
    if (size < kFullInstrumentSize || count < 1) {
      if (!r->seek(x->pos)) return fail_load(m, r, "Unable to open %s", x->path);
      continue;
    }
    const int first = static_cast<int>(x->wav.size());
    int vibrato[4];
    read_instrument_fields(r, in, count, first, vibrato);
    if (!r->seek(x->pos)) return fail_load(m, r, "Unable to open %s", x->path);
    int64_t data_bytes = 0;
    const int kept = read_sample_headers(r, m, x, count, vibrato, &data_bytes);
    if (kept < 0) return false;
    for (int &s : in->note_sample)
      if (s > first + kept) s = 0;  // names a header that was never read: the silent sample
    for (int k = first; k < static_cast<int>(x->wav.size()); k++) x->wav[k].data_at += x->pos;
    x->pos += data_bytes;
    if (!r->seek(x->pos)) return fail_load(m, r, "Unable to open %s", x->path);
  }
  return true;
}

// The sample table: one sample per header read, then the silent sample that unmapped notes play.
bool read_samples(Reader *r, ZODED *m, const XmLayout &x) {
  const int running = static_cast<int>(x.wav.size());
  m->sample_info = static_cast<SAMPLE_INFO *>(r->alloc(running + 1, sizeof(SAMPLE_INFO)));
  if (!m->sample_info)
    return fail_load(m, r, "%s",
                     alloc_error(*r, "Unable to allocate enough memory for SAMPLE_INFO"));
  m->samples = static_cast<SAMPLE *>(r->alloc(running + 1, sizeof(SAMPLE)));
  if (!m->samples)
    return fail_load(m, r, "%s", alloc_error(*r, "Unable to allocate enough memory for SAMPLE"));
  m->sample_count = running + 1;
  for (int i = 0; i < running; i++) {
    const XMWAV &w = x.wav[i];
    SAMPLE *s = &m->samples[i];
    SAMPLE_INFO *info = &m->sample_info[i];
    const bool wide = (w.type & 16) != 0;
    init_sample(s, 8, 1000);
    info->length = static_cast<int>(w.length > 0x7FFFFFFFu ? 0x7FFFFFFFu : w.length);
    info->loop_start = static_cast<int>(w.loop_start);
    info->loop_end = static_cast<int>(w.loop_start + w.loop_length);
    info->volume = w.volume;
    info->tuning = w.finetune + 128;
    info->loop = w.type & 7;
    info->pan = w.pan;
    info->relative_note = w.relative_note;
    info->vibrato_type = w.vibrato_type;
    info->vibrato_sweep = w.vibrato_sweep;
    info->vibrato_depth = w.vibrato_depth;
    info->vibrato_rate = w.vibrato_rate;
    // Only the bytes the file holds become points: a header claiming more is cut short.
    int64_t bytes = w.length;
    const int64_t there = w.data_at < r->size ? r->size - w.data_at : 0;
    if (bytes > there) bytes = there;
    const int64_t points = wide ? bytes / 2 : bytes;
    const uint32_t loop_end = w.loop_start + w.loop_length;
    s->len = static_cast<unsigned long>(points);
    s->loop_start = wide ? w.loop_start / 2 : w.loop_start;
    s->loop_end = wide ? loop_end / 2 : loop_end;
    if (w.loop_length > 0xFFFFFFFFu - w.loop_start) s->loop_end = s->len;  // sum overflowed
    s->data = r->alloc(points, 1);
    if (!s->data)
      // "Unble": the message as it has always read; kept on purpose.
      return fail_load(m, r, "%s",
                       alloc_error(*r, "Unble to allocate enough memory for sample data"));
    if (points > 0) {
      if (!r->seek(w.data_at)) return fail_load(m, r, "Unable to open %s", x.path);
      decode_sample(r, static_cast<unsigned char *>(s->data), points, wide);
    }
    clip_sample_loop(s, info);
  }
  for (int i = 0; i < m->instrument_count; i++)
    for (int &s : m->instruments[i].note_sample) s = s > 0 ? s - 1 : running;
  SAMPLE *silent = &m->samples[running];
  init_sample(silent, 8, 1000);
  silent->data = r->alloc(1, 1);
  if (!silent->data)
    return fail_load(m, r, "%s",
                     alloc_error(*r, "Unable to allocate enough memory for sample data"));
  return true;
}

}  // namespace

int detect_xm(const char *path) { return file_has_tag(path, 0, "Extended Module: ", 17, 0); }

ZODED *load_xm(const char *path, int offset) {
  ZODED *m = new_module();
  if (!m) return nullptr;
  Reader r;
  if (!reader_open(&r, path)) return fail_load(m, nullptr, "Unable to open %s", path);
  XmLayout x;
  x.path = path;
  const int64_t start = offset > 0 ? offset : 0;
  if (!read_header(&r, m, start, &x) || !read_patterns(&r, m, &x) || !read_instruments(&r, m, &x) ||
      !read_samples(&r, m, x))
    return nullptr;
  reader_close(&r);
  music_lock(m);
  return m;
}
