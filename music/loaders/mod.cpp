// MOD files: 31-sample files found by their signature, 15-sample files by a plausibility test.
// Notes stay period based (stored as frequencies) and MOD commands are the engine's codes 0-15.
#include <cstdlib>
#include <cstring>

#include "music/loaders/loader.h"

namespace {

struct Signature {
  char tag[5];
  int channels;
};

// Signature at offset 1080 -> channel count; "32FW" ends the table and lends its 4 channels to
// any signature not listed.
constexpr Signature kSignatures[] = {
    {"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"1CHN", 1}, {"2CHN", 2}, {"3CHN", 3}, {"4CHN", 4},
    {"5CHN", 5}, {"6CHN", 6}, {"7CHN", 7}, {"8CHN", 8}, {"9CHN", 9}, {"10CH", 10}, {"11CH", 11},
    {"12CH", 12}, {"13CH", 13}, {"14CH", 14}, {"15CH", 15}, {"16CH", 16}, {"17CH", 17},
    {"18CH", 18}, {"19CH", 19}, {"20CH", 20}, {"21CH", 21}, {"22CH", 22}, {"23CH", 23},
    {"24CH", 24}, {"25CH", 25}, {"26CH", 26}, {"27CH", 27}, {"28CH", 28}, {"29CH", 29},
    {"30CH", 30}, {"31CH", 31}, {"32CH", 32}, {"33CH", 33}, {"34CH", 34}, {"35CH", 35},
    {"36CH", 36}, {"37CH", 37}, {"38CH", 38}, {"39CH", 39}, {"40CH", 40}, {"41CH", 41},
    {"42CH", 42}, {"43CH", 43}, {"44CH", 44}, {"45CH", 45}, {"46CH", 46}, {"47CH", 47},
    {"48CH", 48}, {"49CH", 49}, {"50CH", 50}, {"51CH", 51}, {"52CH", 52}, {"53CH", 53},
    {"54CH", 54}, {"55CH", 55}, {"56CH", 56}, {"57CH", 57}, {"58CH", 58}, {"59CH", 59},
    {"60CH", 60}, {"61CH", 61}, {"62CH", 62}, {"63CH", 63}, {"64CH", 64}, {"CD81", 8},
    {"OKTA", 8},  {"16CN", 16},  {"32CN", 32},  {"32FW", 4},
};
constexpr int kSignatureCount = sizeof kSignatures / sizeof kSignatures[0];

// Middle-C rate for each fine-tune value. Only the low nibble of the byte is a fine-tune.
constexpr int kFineTune[16] = {8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757,
                               7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280};

// Index of a listed signature (before the end marker), or -1.
int find_signature(const char tag[4]) {
  for (int i = 0; i < kSignatureCount - 1; i++)
    if (std::memcmp(tag, kSignatures[i].tag, 4) == 0) return i;
  return -1;
}

// File header: the name, the sample headers, song length, restart, 128 orders, the signature
// (31-sample files only); the patterns follow it.
constexpr int kNameSize = 20;
constexpr int kSampleNameSize = 22;  // each sample header starts with it
constexpr int kOrderCount = 128;
constexpr int kPatternRows = 64;

// Each part returns false once it has failed the load (fail_load has freed the module and
// closed the file).
bool read_header(Reader *r, ZODED *m, int *patterns) {
  r->block(m->name, kNameSize);
  for (int i = 0; i < m->sample_count; i++) {
    SAMPLE_INFO *info = &m->sample_info[i];
    r->skip(kSampleNameSize);
    const int length_words = r->be16();
    info->length = length_words == 1 ? 0 : 2 * length_words;
    info->tuning = kFineTune[r->u8() & 15];
    info->volume = r->u8();
    info->loop_start = 2 * r->be16();
    const int loop_words = r->be16();
    info->loop_end = loop_words == 1 ? 0 : 2 * loop_words;
  }
  m->song_length = r->u8();
  m->restart_position = r->u8();
  int highest = 0;
  for (int i = 0; i < kOrderCount; i++) {
    m->orders[i] = r->u8();
    if (m->orders[i] > highest) highest = m->orders[i];
  }
  *patterns = highest + 1;
  m->channel_count = 4;
  if (m->sample_count == 31) {
    char tag[4] = {0, 0, 0, 0};
    r->block(tag, 4);
    const int found = find_signature(tag);
    m->channel_count = kSignatures[found >= 0 ? found : kSignatureCount - 1].channels;
  }
  // Pattern data that the file does not hold would be decoded from end-of-file bytes into
  // junk notes: such a file is cut short and is refused.
  const int64_t pattern_bytes = static_cast<int64_t>(*patterns) * kPatternRows * m->channel_count * 4;
  if (r->eof || r->remaining() < pattern_bytes) return fail_load(m, r, "MOD file is truncated");
  return true;
}

bool read_patterns(Reader *r, ZODED *m, int patterns) {
  // Four file bytes become a 20-byte cell: a file of many wide patterns can still be refused.
  const int cells = kPatternRows * m->channel_count;
  if (!alloc_patterns(r, m, patterns, kPatternRows, cells)) return false;
  for (int p = 0; p < patterns; p++) {
    for (int i = 0; i < cells; i++) {
      const uint32_t v = r->be32();
      NOTE_INFO *cell = &m->patterns[p].notes[i];
      cell->sample = static_cast<int>(((v >> 24) & 0xF0) | ((v >> 12) & 0x0F));
      cell->note = period_to_note_frequency(static_cast<int>((v >> 16) & 0x0FFF));
      cell->effect = static_cast<int>((v >> 8) & 0x0F);
      cell->parameter = static_cast<int>(v & 0xFF);
    }
  }
  return true;
}

bool read_samples(Reader *r, ZODED *m) {
  for (int i = 0; i < m->sample_count; i++) {
    SAMPLE *s = &m->samples[i];
    SAMPLE_INFO *info = &m->sample_info[i];
    init_sample(s, 8, 1000);
    s->len = static_cast<unsigned long>(info->length);
    s->data = r->alloc(info->length, 1);
    if (!s->data)
      return fail_load(m, r, "%s",
                       alloc_error(*r, "Unable to allocate enough memory for SAMPLE DATA"));
    if (info->loop_end > 0) {
      info->loop = LOOP_ON;
      s->loop_start = static_cast<unsigned long>(info->loop_start);
      s->loop_end = static_cast<unsigned long>(info->loop_start + info->loop_end);
    } else {
      s->loop_start = 0;
      s->loop_end = s->len;
    }
    // Missing data stays zero and becomes 128 (silence) with the sign flip below.
    r->block(s->data, info->length);
    unsigned char *points = static_cast<unsigned char *>(s->data);
    for (int k = 0; k < info->length; k++) points[k] ^= 0x80;
    clip_sample_loop(s, info);
  }
  return true;
}

}  // namespace

int detect_mod31(const char *path) {
  Reader r;
  if (!reader_open(&r, path)) return -1;
  r.skip(1080);
  char tag[4];
  const int64_t got = r.block(tag, 4);
  reader_close(&r);
  return got == 4 && find_signature(tag) >= 0 ? 1 : -1;
}

int detect_mod15(const char *path) {
  Reader r;
  if (!reader_open(&r, path)) return 0;
  r.skip(kNameSize);
  bool ok = true;
  for (int i = 0; i < 15 && ok; i++) {
    r.skip(kSampleNameSize + 2);  // the name and the length
    const int finetune = r.byte_or_end();
    const int volume = r.byte_or_end();
    // A short file has no 15 headers: its missing bytes fail the test.
    ok = finetune == 0 && volume >= 0 && volume <= 64;
    r.skip(4);  // loop start and length
  }
  reader_close(&r);
  return ok ? 1 : 0;
}

ZODED *load_mod(const char *path, int sample_count) {
  if (sample_count != 15 && sample_count != 31) {
    music_set_error("MOD must be 15 or 31 instruments");
    return nullptr;
  }
  ZODED *m = new_module();
  if (!m) return nullptr;
  m->sample_info = static_cast<SAMPLE_INFO *>(std::calloc(sample_count, sizeof(SAMPLE_INFO)));
  if (!m->sample_info)
    return fail_load(m, nullptr, "Unable to allocate enough memory for SAMPLE_INFO structure");
  m->samples = static_cast<SAMPLE *>(std::calloc(sample_count, sizeof(SAMPLE)));
  if (!m->samples)
    return fail_load(m, nullptr, "Unable to allocate enough memory for SAMPLE structure");
  m->sample_count = sample_count;
  m->global_volume = 64;
  m->speed = 6;
  m->tempo = 125;
  for (int c = 0; c < 64; c++) m->channel_pan[c] = (c % 4 == 0 || c % 4 == 3) ? 0 : 255;

  Reader r;
  if (!reader_open(&r, path)) return fail_load(m, nullptr, "Unable to open %s", path);
  int patterns = 0;
  if (!read_header(&r, m, &patterns) || !read_patterns(&r, m, patterns) || !read_samples(&r, m))
    return nullptr;
  // A restart at the song's end names no position to go on from: it is position 0.
  if (m->restart_position >= m->song_length) m->restart_position = 0;
  reader_close(&r);
  music_lock(m);
  return m;
}
