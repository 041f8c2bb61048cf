// The engine's own module format (VXM): reader, detector, information and the datafile
// callback. The reader only moves forward, so a datafile object reads exactly like a file.
// Damaged streams are refused rather than trusted: counts are held to the module's tables, a
// stream that ends early is an error, sample data grows only as fast as bytes arrive, and the
// heap of one load is held to twice the bytes read (see kLoadSlack).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "music/loaders/loader.h"

namespace {

const char kMagic[] = "ZODED 01 module : ";  // 18 bytes, no terminator in the file
constexpr int kMagicSize = 18;
// Large sample data is read in steps of this size, so a stream claiming a huge sample costs
// memory only for the bytes it really holds.
constexpr int64_t kDataStep = 64 << 10;

const char kEnded[] = "Module data ends early";

void read_envelope(Reader *r, int *pos, int *value) {
  for (int i = 0; i < 12; i++) {
    pos[i] = r->le16();
    value[i] = r->le16();
  }
}

void read_instrument(Reader *r, INSTRUMENT_INFO *in) {
  for (int &s : in->note_sample) s = r->u8();
  read_envelope(r, in->vol_env_pos, in->vol_env_value);
  in->vol_env_points = r->u8();
  in->vol_env_type = r->u8();
  in->vol_sustain_start = in->vol_sustain_end = r->u8();
  in->vol_loop_start = r->u8();
  in->vol_loop_end = r->u8();
  read_envelope(r, in->pan_env_pos, in->pan_env_value);
  in->pan_env_points = r->u8();
  in->pan_env_type = r->u8();
  in->pan_sustain_start = in->pan_sustain_end = r->u8();
  in->pan_loop_start = r->u8();
  in->pan_loop_end = r->u8();
  in->fadeout = r->le16();
}

// Reads bytes of sample data. The stream's size is unknown, so a large sample is gathered in
// steps and joined once all of it has arrived: memory follows the bytes that really come, never
// the length the stream claims. Null if the stream ends first (*short_read) or memory or the
// load's budget runs out.
void *read_sample_data(Reader *r, int64_t bytes, bool *short_read) {
  *short_read = false;
  std::vector<char *> steps;
  auto drop_steps = [&] {
    for (char *step : steps) {
      std::free(step);
      r->refund(kDataStep);
    }
    steps.clear();
  };
  for (int64_t have = 0; bytes > kDataStep && have < bytes; have += kDataStep) {
    const int64_t n = bytes - have < kDataStep ? bytes - have : kDataStep;
    char *step = static_cast<char *>(r->alloc(kDataStep, 1));
    if (!step) {
      drop_steps();
      return nullptr;
    }
    steps.push_back(step);
    r->block(step, n);
    if (r->eof) {
      drop_steps();
      *short_read = true;
      return nullptr;
    }
  }
  char *data = static_cast<char *>(r->alloc(bytes, 1));
  if (!data) {
    drop_steps();
    return nullptr;
  }
  if (steps.empty()) {
    r->block(data, bytes);
    if (r->eof) {
      std::free(data);
      *short_read = true;
      return nullptr;
    }
  }
  for (size_t i = 0; i < steps.size(); i++) {
    const int64_t at = static_cast<int64_t>(i) * kDataStep;
    const int64_t n = bytes - at < kDataStep ? bytes - at : kDataStep;
    std::memcpy(data + at, steps[i], static_cast<size_t>(n));
  }
  drop_steps();
  return data;
}

// One packed column into one field of every cell. Runs past the last cell are read and dropped.
void unpack_column(Reader *r, NOTE_INFO *cells, int count, int field, bool wide, bool period) {
  int cursor = 0;
  while (cursor < count && !r->eof) {
    const int c = r->u8();
    const int n = c & 0x7F;
    if (c & 0x80) {
      for (int i = 0; i < n; i++) {
        int v = wide ? r->le16() : r->u8();
        if (field == 1) {  // notes are signed; without FLAG_XM the file holds periods
          v = wide ? static_cast<int16_t>(v) : static_cast<int8_t>(v);
          if (period && v > 0) v = period_to_note_frequency(v);
        }
        if (cursor + i >= count) continue;
        NOTE_INFO *cell = &cells[cursor + i];
        switch (field) {
          case 1: cell->note = v; break;
          case 2: cell->sample = v; break;
          case 3: cell->volume = v; break;
          case 4: cell->effect = v; break;
          default: cell->parameter = v; break;
        }
      }
    }
    cursor += n;
  }
}

// The file header: the magic, then the name field, then 2-byte counts and settings.
constexpr int kNameSize = 28;
constexpr int kNameFieldSize = 30;

// Counts from the header that size the parts after it. Each part returns false once it has
// failed the load (fail_load has freed the module; the stream stays the caller's).
struct VxmCounts {
  int patterns = 0, instruments = 0, samples = 0;
};

bool read_header(Reader *r, ZODED *m, VxmCounts *n) {
  r->skip(kMagicSize);
  r->block(m->name, kNameSize);
  r->skip(kNameFieldSize - kNameSize);
  const int orders = r->le16();
  m->pattern_count = 0;  // set once the array exists, so a failed load frees only what is there
  n->patterns = r->le16();
  m->channel_count = r->le16();
  m->instrument_count = 0;
  n->instruments = r->le16();
  m->sample_count = 0;
  n->samples = r->le16();
  m->speed = r->le16();
  m->tempo = r->le16();
  m->global_volume = r->le16();
  m->restart_position = r->le16();
  m->flags = r->le16();
  if (r->eof) return fail_load(m, nullptr, kEnded);
  if (m->channel_count < 1 || m->channel_count > kMaxChannels)
    return fail_load(m, nullptr, "Module has an unsupported number of channels");

  for (int c = 0; c < m->channel_count; c++) m->channel_pan[c] = r->u8();
  // The order table holds 256 entries: longer lists are read to stay in step, then cut.
  for (int i = 0; i < orders; i++) {
    const int o = r->u8();
    if (i < kMaxOrders) m->orders[i] = o;
  }
  m->song_length = orders < kMaxOrders ? orders : kMaxOrders;
  if (r->eof) return fail_load(m, nullptr, kEnded);
  return true;
}

bool read_instruments(Reader *r, ZODED *m, const VxmCounts &n) {
  if (n.instruments <= 0) return true;
  m->instruments = static_cast<INSTRUMENT_INFO *>(r->alloc(n.instruments, sizeof(INSTRUMENT_INFO)));
  if (!m->instruments)
    return fail_load(m, nullptr, "%s",
                     alloc_error(*r, "Unable to allocate enough memory for INSTRUMENT_INFO"));
  m->instrument_count = n.instruments;
  for (int i = 0; i < n.instruments && !r->eof; i++) read_instrument(r, &m->instruments[i]);
  if (r->eof) return fail_load(m, nullptr, kEnded);
  return true;
}

// One sample: its length, then (unless 0) its fields and data.
bool read_sample(Reader *r, ZODED *m, SAMPLE *s, SAMPLE_INFO *info) {
  const uint32_t length = r->le32();
  if (r->eof) return fail_load(m, nullptr, kEnded);
  init_sample(s, 0, 1000);
  if (length == 0) {
    s->data = r->alloc(1, 1);
    if (!s->data)
      // "allcate": the message as it has always read; kept on purpose.
      return fail_load(m, nullptr, "%s",
                       alloc_error(*r, "Unable to allcate enough memory for sample data"));
    return true;
  }
  if (length > 0x7FFFFFFFu) return fail_load(m, nullptr, "Sample is too large");
  info->length = static_cast<int>(length);
  s->len = length;
  info->loop_start = static_cast<int>(r->le32());
  info->loop_end = static_cast<int>(r->le32());
  s->loop_start = static_cast<uint32_t>(info->loop_start);
  s->loop_end = static_cast<uint32_t>(info->loop_end);
  info->vibrato_type = r->u8();
  info->vibrato_sweep = r->u8();
  info->vibrato_depth = r->u8();
  info->vibrato_rate = r->u8();
  info->volume = r->u8();
  info->pan = r->u8();
  info->relative_note = static_cast<int8_t>(r->u8());
  info->tuning = r->le16();
  s->bits = r->u8();
  info->loop = r->u8();
  if (r->eof) return fail_load(m, nullptr, kEnded);
  if (s->bits != 8 && s->bits != 16)
    return fail_load(m, nullptr, "Sample has an unsupported number of bits");
  bool short_read = false;
  s->data = read_sample_data(r, static_cast<int64_t>(length) * s->bits / 8, &short_read);
  if (!s->data) {
    const char *why = alloc_error(*r, "Unable to allocate enough memory for sample data");
    return fail_load(m, nullptr, "%s", short_read ? kEnded : why);
  }
  clip_sample_loop(s, info);
  return true;
}

bool read_samples(Reader *r, ZODED *m, const VxmCounts &n) {
  m->samples = static_cast<SAMPLE *>(r->alloc(n.samples, sizeof(SAMPLE)));
  m->sample_info = static_cast<SAMPLE_INFO *>(r->alloc(n.samples, sizeof(SAMPLE_INFO)));
  if (!m->samples || !m->sample_info)
    return fail_load(m, nullptr, "%s",
                     alloc_error(*r, "Unable to allocate enough memory for SAMPLE or SAMPLE_INFO"));
  m->sample_count = n.samples;
  for (int i = 0; i < n.samples; i++)
    if (!read_sample(r, m, &m->samples[i], &m->sample_info[i])) return false;
  return true;
}

// Patterns: the row count, then the cells column by column (note, sample, volume, effect,
// parameter), each column packed.
bool read_patterns(Reader *r, ZODED *m, const VxmCounts &n) {
  m->patterns = static_cast<PATTERN_INFO *>(r->alloc(n.patterns, sizeof(PATTERN_INFO)));
  if (!m->patterns)
    return fail_load(m, nullptr, "%s",
                     alloc_error(*r, "Unable to allocate enough memory for PATTERN_INFO"));
  m->pattern_count = n.patterns;
  const bool period = (m->flags & FLAG_XM) == 0;
  for (int p = 0; p < n.patterns; p++) {
    PATTERN_INFO *pat = &m->patterns[p];
    pat->rows = r->le16();
    if (r->eof) return fail_load(m, nullptr, kEnded);
    if (pat->rows > kMaxRows) return fail_load(m, nullptr, "Pattern has too many rows");
    const int cells = pat->rows * m->channel_count;
    // A few packed bytes can name a grid of 256 rows by 64 channels: the grid is charged.
    pat->notes = static_cast<NOTE_INFO *>(r->alloc(cells, sizeof(NOTE_INFO)));
    if (!pat->notes)
      return fail_load(m, nullptr, "%s",
                       alloc_error(*r, "Unable to allocate enough memory for NOTE_INFO"));
    unpack_column(r, pat->notes, cells, 1, period, period);
    for (int field = 2; field <= 4; field++) unpack_column(r, pat->notes, cells, field, false, false);
    unpack_column(r, pat->notes, cells, 5, true, false);
    if (r->eof) return fail_load(m, nullptr, kEnded);
  }
  return true;
}

}  // namespace

ZODED *read_vxm(PACKFILE *f) {
  ZODED *m = new_module();
  if (!m) return nullptr;
  Reader r = stream_reader(f);
  VxmCounts n;
  if (!read_header(&r, m, &n) || !read_instruments(&r, m, n) || !read_samples(&r, m, n) ||
      !read_patterns(&r, m, n))
    return nullptr;
  music_lock(m);
  return m;
}

int detect_vxm(const char *path) { return file_has_tag(path, 0, kMagic, kMagicSize, -1); }

int get_vxm_info(PACKFILE *f, MODULE_INFO *info) {
  std::memset(info, 0, sizeof *info);
  info->type = 6;
  std::strcpy(info->type_name, "VXM");
  Reader r = stream_reader(f);
  r.skip(kMagicSize);
  r.block(info->name, 29);
  return 1;
}

void *load_vxm_object(PACKFILE *f, long size) {
  (void)size;
  return read_vxm(f);
}
