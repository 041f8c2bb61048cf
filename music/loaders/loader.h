/* loader.h - helpers shared by the module loaders (internal to music/loaders).
 *
 * Reader wraps the file input layer with a position and an end-of-file flag, so that a loader
 * can tell a short file from real data and size every allocation by what the file can still
 * hold. Every loader, detector and info call reads through it: it is the one place that knows
 * bounds, the end of the file and positions; the file calls of music.h are its primitives. The other helpers build the parts of a ZODED that every format needs alike.
 * A loader owns the module it builds until it returns it; on failure it frees it with
 * music_destroy. Loading runs in the main flow only: nothing here runs on the timer thread.
 */
#ifndef ZIB_MUSIC_LOADERS_LOADER_H
#define ZIB_MUSIC_LOADERS_LOADER_H

#include <cstdint>

#include "music/music.h"

// The engine's table sizes, which no file may push a module beyond.
constexpr int kMaxChannels = 64;
constexpr int kMaxOrders = 256;
constexpr int kMaxRows = 256;
constexpr long kAmigaClock = 3579546L;

// One load may hold at most twice its file's size plus 1 MB of heap. A file can describe far
// more than it holds (empty patterns unpack into full grids, parapointers can share one sample's
// data), so every allocation sized by the file is charged to the load first. This slack is the
// 1 MB less a reserve for what no file sizes: the module record and the file's buffers.
constexpr int64_t kLoadSlack = (1 << 20) - (64 << 10);
extern const char kOverBudget[];

struct Reader {
  PACKFILE *f = nullptr;
  const char *path = nullptr;  // for reopen_at; null for a stream handed to us
  int64_t pos = 0;             // bytes from the start of the file (or stream)
  int64_t size = -1;           // file size when known, else -1
  bool eof = false;            // a read ran past the end
  int64_t held = 0;            // heap charged to this load (see kLoadSlack)
  bool over_budget = false;    // a charge was refused

  int u8();
  // The next byte, or -1 past the end (for scans that must not mistake the end for a zero).
  int byte_or_end();
  int le16();
  int be16();
  uint32_t le32();
  uint32_t be32();
  // Reads n bytes into buf (zero-filling what is missing); the count actually read.
  int64_t block(void *buf, int64_t n);
  void skip(int64_t n);
  // Positions at an absolute offset through reopen_at and clears eof; false if the file cannot
  // be reopened.
  bool seek(int64_t offset);
  // Bytes left before the end of the file; a large number when the size is unknown.
  int64_t remaining() const;
  // Charges the heap that an allocation of n bytes takes. False (and over_budget) when the load
  // would then hold more than twice the file's size, or for a stream of unknown size twice the
  // bytes read so far, plus kLoadSlack.
  bool charge(int64_t n);
  void refund(int64_t n);
  // A zeroed array charged to the load; null when over budget or out of memory.
  void *alloc(int64_t count, size_t size);
};

// The message for a failed allocation: kOverBudget when the charge was refused, else message.
const char *alloc_error(const Reader &r, const char *message);

// Opens path for reading and fills r (size from the file system). False if it cannot be opened.
bool reader_open(Reader *r, const char *path);
void reader_close(Reader *r);
// A reader over a stream the caller owns (size unknown, no reopening); reader_close is not called.
Reader stream_reader(PACKFILE *f);

// A zeroed module, or null with the engine's allocation message set.
ZODED *new_module(void);
// Frees a partly built module, closes the reader's file and sets error_text. Always null.
ZODED *fail_load(ZODED *m, Reader *r, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// The module's pattern table of count entries and, when rows > 0, an empty grid of rows rows
// holding cells cells for each, all charged to the load. False once it has failed the load
// (fail_load has freed the module and closed the reader's file).
bool alloc_patterns(Reader *r, ZODED *m, int count, int rows, int cells);

// Maps a cell's command through a format's tables: code (the command's row of the format's
// effect table) above 0 is the engine effect; 0 drops the command; -1 is the format's extended
// command, whose sub-command the parameter's high nibble picks in extended (EX_NONE: dropped).
void map_effect_code(NOTE_INFO *cell, int code, const int extended[16]);

// Fixed fields of a loaded SAMPLE (stereo 0, priority 192, param -1).
void init_sample(SAMPLE *s, int bits, int freq);
// A data block of at least one byte for a sample without points, so data is never null.
bool give_empty_data(SAMPLE *s);
// Keeps the loop the voice plays inside the points it has: an end beyond len is cut to len, a
// start beyond the end drops the loop, and a loop of no length is no loop at all.
void clip_sample_loop(SAMPLE *s, SAMPLE_INFO *info);

// Detection by a fixed tag: 1 when the file holds `tag` (size bytes) at offset, -1 when it does
// not or is too short, `unopened` when the file cannot be opened.
int file_has_tag(const char *path, long offset, const char *tag, int size, int unopened);

// 3579546 / period for a period above 0, else 0.
int period_to_note_frequency(int period);

#endif
