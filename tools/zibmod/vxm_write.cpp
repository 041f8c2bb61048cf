// Writes a module in the engine's own format through the file layer's writers: the exact
// inverse of read_vxm, so that converting a VXM file gives back the same bytes.
#include <vector>

#include "tools/zibmod/zibmod.h"

namespace {

constexpr long kAmigaClock = 3579546L;
// The limits read_vxm holds a stream to.
constexpr int kMaxChannels = 64;
constexpr int kMaxOrders = 256;
constexpr int kMaxRows = 256;

// Wraps the file layer's writers so each write ORs its failure into failed. Callers keep writing
// and check failed once, at the end of write_vxm.
struct Writer {
  PACKFILE *f;
  bool failed = false;
  void u8(int v) { failed |= write_byte(f, v & 0xFF) < 0; }
  void le16(int v) { failed |= write_le16(f, v & 0xFFFF) < 0; }
  // A negative result is not counted as a failure when v is 0xFFFFFFFF, because that value's int
  // form is itself -1.
  void le32(unsigned long v) { failed |= write_le32(f, static_cast<int>(v)) < 0 && v != 0xFFFFFFFFul; }
  void block(const void *p, long n) { failed |= write_block(p, n, f) != n; }
};

// True only for 0 <= v < 2^bits: fits(255, 8) holds, while fits(256, 8) and fits(-1, 8) do not.
bool fits(int v, int bits) { return v >= 0 && v < (1 << bits); }

// Frequencies are stored as the Amiga period that reads back as the same frequency.
int note_to_stored(int note, bool xm) {
  // XM notes, and any note of zero or below, pass through unchanged.
  if (xm || note <= 0) return note;
  // Integer division truncates: a note of 8363 gives period 428. Notes below 110 would exceed
  // 32767 and are clamped, and notes above 3579546 give 0.
  long period = kAmigaClock / note;
  if (period > 32767) period = 32767;
  return static_cast<int>(period);
}

// Packs one column: runs of zeros cost one byte, other values go out in explicit runs.
void write_column(Writer *w, const std::vector<int> &v, bool wide) {
  const size_t n = v.size();
  size_t i = 0;
  while (i < n) {
    size_t run = 0;
    // Each run is at most 127 so its count fits the low seven bits, and the high bit tells a zero
    // run (clear) from a literal run (set). For example 0,0,0,5,7,0 packs as 0x03, 0x82, 5, 7,
    // 0x01. An empty column writes nothing.
    if (v[i] == 0) {
      while (i + run < n && v[i + run] == 0 && run < 127) run++;
      w->u8(static_cast<int>(run));
    } else {
      while (i + run < n && v[i + run] != 0 && run < 127) run++;
      w->u8(0x80 | static_cast<int>(run));
      for (size_t k = 0; k < run; k++) {
        // Wide columns carry each value as a little-endian 16-bit word, narrow ones as a single
        // byte.
        if (wide)
          w->le16(v[i + k] & 0xFFFF);
        else
          w->u8(v[i + k] & 0xFF);
      }
    }
    i += run;
  }
}

// Writes twelve position/value pairs as interleaved 16-bit words, so both arrays must hold at
// least twelve entries.
void write_envelope(Writer *w, const int *pos, const int *value) {
  for (int i = 0; i < 12; i++) {
    w->le16(pos[i] & 0xFFFF);
    w->le16(value[i] & 0xFFFF);
  }
}

}  // namespace

// Every count and value must fit its field, and the stream must be one that read_vxm accepts.
const char *vxm_refusal(const ZODED *m) {
  const bool xm = (m->flags & FLAG_XM) != 0;
  if (m->channel_count < 1 || m->channel_count > kMaxChannels)
    return m->channel_count == 0 ? "it has no channels" : "it has too many channels";
  if (m->song_length < 0 || m->song_length > kMaxOrders) return "its order list is too long";
  if (!fits(m->pattern_count, 16) || !fits(m->instrument_count, 16) || !fits(m->sample_count, 16))
    return "it has too many patterns, instruments or samples";
  for (int v : {m->speed, m->tempo, m->global_volume, m->restart_position, m->flags})
    if (!fits(v, 16)) return "a header value is out of range";
  for (int i = 0; i < m->song_length; i++)
    if (!fits(m->orders[i], 8)) return "an order entry is out of range";
  for (int c = 0; c < m->channel_count; c++)
    if (!fits(m->channel_pan[c], 8)) return "a channel pan is out of range";
  for (int i = 0; i < m->instrument_count; i++)
    for (int s : m->instruments[i].note_sample)
      if (!fits(s, 8)) return "an instrument maps a note to a sample out of range";
  for (int i = 0; i < m->sample_count; i++) {
    const SAMPLE *s = &m->samples[i];
    // An empty sample is written as its length alone, so its bit depth is not checked.
    if (s->len == 0) continue;
    if (s->len > 0x7FFFFFFFu) return "a sample is too long";
    if (s->bits != 8 && s->bits != 16) return "a sample has neither 8 nor 16 bits";
  }
  for (int p = 0; p < m->pattern_count; p++) {
    const PATTERN_INFO *pat = &m->patterns[p];
    if (pat->rows < 0 || pat->rows > kMaxRows) return "a pattern has too many rows";
    for (int c = 0; c < pat->rows * m->channel_count; c++) {
      const NOTE_INFO &n = pat->notes[c];
      // Without FLAG_XM a note is a frequency stored as the period 3579546 / note.
      const bool note_fits = xm ? n.note >= -128 && n.note <= 127
                                : n.note >= -32768 && (n.note <= 0 || note_to_stored(n.note, false) > 0);
      if (!note_fits) return "a note is out of range";
      if (!fits(n.sample, 8) || !fits(n.volume, 8) || !fits(n.effect, 8) || !fits(n.parameter, 16))
        return "a cell holds a value out of range";
    }
  }
  return nullptr;
}

int write_vxm(const ZODED *m, PACKFILE *f) {
  // The whole module is checked before the first byte goes out, so a refused module leaves f
  // untouched.
  if (const char *refusal = vxm_refusal(m)) {
    music_set_error("VXM cannot hold the module: %s", refusal);
    return -1;
  }
  Writer w{f};
  const bool xm = (m->flags & FLAG_XM) != 0;
  // The header is an 18-byte signature, the 28-byte name, a zero 16-bit word and then ten 16-bit
  // fields, and read_vxm must consume them in this same order.
  w.block("ZODED 01 module : ", 18);
  w.block(m->name, 28);
  w.le16(0);
  for (int v : {m->song_length, m->pattern_count, m->channel_count, m->instrument_count,
                m->sample_count, m->speed, m->tempo, m->global_volume, m->restart_position,
                m->flags})
    w.le16(v & 0xFFFF);
  // Pans and orders are one byte each, and vxm_refusal has already kept them within 0..255.
  for (int c = 0; c < m->channel_count; c++) w.u8(m->channel_pan[c]);
  for (int i = 0; i < m->song_length; i++) w.u8(m->orders[i]);
  for (int i = 0; i < m->instrument_count; i++) {
    const INSTRUMENT_INFO *in = &m->instruments[i];
    for (int s : in->note_sample) w.u8(s);
    write_envelope(&w, in->vol_env_pos, in->vol_env_value);
    for (int v : {in->vol_env_points, in->vol_env_type, in->vol_sustain_start, in->vol_loop_start,
                  in->vol_loop_end})
      w.u8(v);
    write_envelope(&w, in->pan_env_pos, in->pan_env_value);
    for (int v : {in->pan_env_points, in->pan_env_type, in->pan_sustain_start, in->pan_loop_start,
                  in->pan_loop_end})
      w.u8(v);
    w.le16(in->fadeout & 0xFFFF);
  }
  for (int i = 0; i < m->sample_count; i++) {
    const SAMPLE *s = &m->samples[i];
    const SAMPLE_INFO *info = &m->sample_info[i];
    // The length always goes out, and for an empty sample nothing else follows it.
    w.le32(s->len);
    if (s->len == 0) continue;
    w.le32(s->loop_start);
    w.le32(s->loop_end);
    for (int v : {info->vibrato_type, info->vibrato_sweep, info->vibrato_depth, info->vibrato_rate,
                  info->volume, info->pan, info->relative_note})
      w.u8(v);
    w.le16(info->tuning & 0xFFFF);
    w.u8(s->bits);
    w.u8(info->loop);
    // Sample data is len * bits / 8 bytes, so a 16-bit sample of 1000 frames writes 2000 bytes.
    w.block(s->data, static_cast<long>(s->len * s->bits / 8));
  }
  for (int p = 0; p < m->pattern_count; p++) {
    const PATTERN_INFO *pat = &m->patterns[p];
    // Each pattern stores its row count, then five separate columns covering all rows * channels
    // cells: notes, samples, volumes, effects and parameters.
    const int cells = pat->rows * m->channel_count;
    w.le16(pat->rows);
    std::vector<int> column(cells);
    for (int k = 0; k < cells; k++) column[k] = note_to_stored(pat->notes[k].note, xm);
    // Without FLAG_XM the stored notes are periods up to 32767, so the column is 16-bit; XM notes
    // fit a byte.
    write_column(&w, column, !xm);
    for (int k = 0; k < cells; k++) column[k] = pat->notes[k].sample;
    write_column(&w, column, false);
    for (int k = 0; k < cells; k++) column[k] = pat->notes[k].volume;
    write_column(&w, column, false);
    for (int k = 0; k < cells; k++) column[k] = pat->notes[k].effect;
    write_column(&w, column, false);
    for (int k = 0; k < cells; k++) column[k] = pat->notes[k].parameter;
    // Parameters use 16 bits, matching the fits(parameter, 16) check in vxm_refusal.
    write_column(&w, column, true);
  }
  // Write failures are only looked at here, so a failed stream has still been written to the end
  // before -1 is returned.
  if (w.failed) {
    music_set_error("Unable to write the module");
    return -1;
  }
  return 1;
}
