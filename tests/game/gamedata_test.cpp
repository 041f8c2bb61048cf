// The start-up checks of "zib.dat": missing, damaged, wrong kinds and sprites too big for the field.
#include "game_env.h"

#include <cstdio>
#include <string>
#include <vector>

#include "game/datafile_scan.h"
#include "music/music.h"

#include <cstring>

namespace {

// An in-memory datafile with the right kind at every entry; tests then spoil one thing.
struct FakeData {
  // DATA_ENTRY_COUNT entries and then a DAT_END entry; writing DAT_END at an earlier index
  // shortens the list, as the 7-entry case does.
  std::vector<DATAFILE> entries;
  // The first four entries point at these bitmaps, which this struct owns.
  BITMAP *bitmaps[4];
  FakeData() {
    for (int i = 0; i < 4; i++) bitmaps[i] = create_bitmap(32, 24);
    // Static, so its address stays valid after the constructor; entries 5 to 10 all point at this
    // one int, and only their types are set right.
    static int dummy;
    const int types[DATA_ENTRY_COUNT] = {DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_FONT,
                                         MUSIC_DAT_VXM, MUSIC_DAT_VXM, DAT_SAMPLE, DAT_SAMPLE, DAT_SAMPLE,
                                         DAT_SAMPLE};
    for (int i = 0; i < DATA_ENTRY_COUNT; i++) {
      // Entry 4 points at the toolkit's global font, which this struct does not free.
      void *dat = i < 4 ? static_cast<void *>(bitmaps[i]) : i == 4 ? static_cast<void *>(font) : &dummy;
      entries.push_back(DATAFILE{dat, types[i], 0, nullptr});
    }
    entries.push_back(DATAFILE{nullptr, DAT_END, 0, nullptr});
  }
  ~FakeData() {
    for (BITMAP *b : bitmaps) destroy_bitmap(b);
  }
  // Repoints the entry as well, so the checks see the new size and the destructor frees the new
  // bitmap.
  void Resize(int entry, int w, int h) {
    destroy_bitmap(bitmaps[entry]);
    bitmaps[entry] = create_bitmap(w, h);
    entries[entry].dat = bitmaps[entry];
  }
};

// Returns "ok" or the message itself, so a failing EXPECT_EQ prints the text; the default 800 x
// 600 screen gives a 572-high play field.
std::string Check(const DATAFILE *d, int w = 800, int h = 600) {
  char message[512] = "";
  const int ok = CheckGameData(d, w, h, message, sizeof message);
  return ok ? "ok" : message;
}

}  // namespace

TEST(GameData, ScreenSidesFrom1To8192AreAllowed) {
  struct Case {
    int w, h, allowed;
  } cases[] = {{800, 600, 1}, {1, 1, 1}, {8192, 8192, 1}, {0, 600, 0}, {800, 0, 0},
               {-640, 480, 0}, {8193, 600, 0}, {800, 100000, 0}};
  for (const Case &c : cases) EXPECT_EQ(c.allowed, ScreenSizeAllowed(c.w, c.h)) << c.w << "x" << c.h;
}

TEST(GameData, WellFormedDataPasses) {
  FakeData d;
  EXPECT_EQ("ok", Check(d.entries.data()));
}

TEST(GameData, EachFaultIsNamed) {
  {
    EXPECT_EQ("Unable to load \"zib.dat\": the file is missing or damaged", Check(nullptr));
  }
  {
    FakeData d;
    // A DAT_END at index 7 ends the list after entries 0 to 6, so the file holds 7 entries.
    d.entries[7].type = DAT_END;
    EXPECT_EQ("\"zib.dat\" holds 7 entries; the game needs 11", Check(d.entries.data()));
  }
  {
    FakeData d;
    d.entries[4].type = DAT_BITMAP;
    EXPECT_EQ("Entry 4 of \"zib.dat\" is not a font", Check(d.entries.data()));
  }
  {
    FakeData d;
    d.entries[6].type = DAT_SAMPLE;
    EXPECT_EQ("Entry 6 of \"zib.dat\" is not a music module", Check(d.entries.data()));
  }
  {
    FakeData d;
    d.entries[10].type = DAT_MIDI;
    EXPECT_EQ("Entry 10 of \"zib.dat\" is not a sample", Check(d.entries.data()));
  }
}

// A sprite must be strictly smaller than the play field on both sides: 799 x 571 fits 800 x 572,
// while a width of 800 or a height of 572 does not.
TEST(GameData, SpritesAsLargeAsThePlayFieldAreRefused) {
  struct Case {
    int entry, w, h;
    const char *expected;
  } cases[] = {
      {DATA_TARGET, 800, 10, "The target sprite in \"zib.dat\" (800 by 10) does not fit the 800 by 572 play field"},
      {DATA_TARGET, 799, 571, "ok"},
      {DATA_RACER2, 10, 572, "The racer 2 sprite in \"zib.dat\" (10 by 572) does not fit the 800 by 572 play field"},
      // Racer 1 also sets the strip's height: 297 high leaves a 299 pixel field, 298 leaves 298.
      {DATA_RACER1, 10, 297, "ok"},
      {DATA_RACER1, 10, 298, "The racer 1 sprite in \"zib.dat\" (10 by 298) does not fit the 800 by 298 play field"},
  };
  // A fresh FakeData for each case, so a resize cannot carry over to the next case.
  for (const Case &c : cases) {
    FakeData d;
    d.Resize(c.entry, c.w, c.h);
    EXPECT_EQ(c.expected, Check(d.entries.data())) << c.entry << " " << c.w << "x" << c.h;
  }
}

// After a failed load GameData is null.
TEST(GameData, MissingOrDamagedFileLoadsNothing) {
  char message[512] = "";
  EXPECT_EQ(0, LoadGameData("no-such-file.dat", message, sizeof message));
  EXPECT_STREQ("Unable to load \"no-such-file.dat\": the file is missing or damaged", message);
  FILE *f = std::fopen("damaged.dat", "wb");
  // A datafile header promising eleven objects, then nothing usable.
  const unsigned char header[] = {'s', 'l', 'h', '.', 'A', 'L', 'L', '.', 0, 0, 0, 11, 'B', 'M', 'P', ' ', 0, 0};
  std::fwrite(header, 1, sizeof header, f);
  std::fclose(f);
  EXPECT_EQ(0, LoadGameData("damaged.dat", message, sizeof message));
  EXPECT_STREQ("Unable to load \"damaged.dat\": the file is cut short or damaged at entry 0", message);
  EXPECT_EQ(nullptr, GameData);
}

namespace {

// Writes a datafile object by object, in the layout Allegro's loader reads (uncompressed).
struct DatWriter {
  // Only the objects; Save writes the file header in front of them.
  std::vector<unsigned char> bytes;
  int count = 0;
  // Big-endian 32 bits, e.g. 11 becomes 00 00 00 0B.
  void Long(long v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(v >> shift));
  }
  void Word(int v) {
    bytes.push_back(static_cast<unsigned char>(v >> 8));
    bytes.push_back(static_cast<unsigned char>(v));
  }
  // Each object carries a NAME property, then its type, then its packed and unpacked sizes; both
  // sizes are the same because nothing is compressed.
  void Object(int type, const std::vector<unsigned char> &data, const char *name = "X") {
    Long(DAT_PROPERTY);
    Long(DAT_ID('N', 'A', 'M', 'E'));
    Long(static_cast<long>(std::strlen(name)));
    bytes.insert(bytes.end(), name, name + std::strlen(name));
    Long(type);
    Long(static_cast<long>(data.size()));
    Long(static_cast<long>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    count++;
  }
  // The depth, width and height header is followed by payload bytes that need not match w x h x
  // depth; e.g. an 8-bit 4 x 4 bitmap needs 16 bytes, so a payload of 15 is cut short.
  static std::vector<unsigned char> Bitmap(int bits, int w, int h, int payload) {
    DatWriter d;
    d.Word(bits);
    d.Word(w);
    d.Word(h);
    d.bytes.resize(6 + payload, 7);
    return d.bytes;
  }
  // Bits and frequency as words and length as a long, then the payload filled with 128.
  static std::vector<unsigned char> Sample(int bits, int freq, long len, int payload) {
    DatWriter d;
    d.Word(bits);
    d.Word(freq);
    d.Long(len);
    d.bytes.resize(8 + payload, 128);
    return d.bytes;
  }
  // The count is written as the low byte only, so it holds up to 255 objects; cut keeps the file
  // header whole and truncates only the object bytes.
  bool Save(const char *path, long cut = -1) const {
    FILE *f = std::fopen(path, "wb");
    if (!f) return false;
    std::fwrite("slh.ALL.", 1, 8, f);
    const unsigned char n[4] = {0, 0, 0, static_cast<unsigned char>(count)};
    std::fwrite(n, 1, 4, f);
    const size_t k = cut < 0 ? bytes.size() : static_cast<size_t>(cut);
    std::fwrite(bytes.data(), 1, k, f);
    std::fclose(f);
    return true;
  }
};

// Same order as FakeData's types: four bitmaps, a font, two music modules and four samples.
constexpr int kKinds[DATA_ENTRY_COUNT] = {DAT_BITMAP,    DAT_BITMAP, DAT_BITMAP, DAT_BITMAP,
                                          DAT_FONT,      MUSIC_DAT_VXM, MUSIC_DAT_VXM, DAT_SAMPLE,
                                          DAT_SAMPLE,    DAT_SAMPLE, DAT_SAMPLE};

std::string Scan(const char *path) {
  char message[512] = "";
  // Returns "ok" or the message, as Check does.
  return ScanDatafile(path, kKinds, DATA_ENTRY_COUNT, message, sizeof message) ? "ok" : message;
}

}  // namespace

TEST(DatafileScan, RefusesWrongKindsAndObjectsPromisingMoreThanTheyHold) {
  // The first four entries are enough to meet each fault before the music entries.
  struct Case {
    std::vector<unsigned char> first;
    int first_type;
    const char *expected;
  } cases[] = {
      {DatWriter::Bitmap(8, 4, 4, 15), DAT_BITMAP, "Entry 0 of \"t.dat\" is damaged"},
      {DatWriter::Bitmap(32, 4000, 4000, 64), DAT_BITMAP, "Entry 0 of \"t.dat\" is damaged"},
      {DatWriter::Bitmap(12, 4, 4, 64), DAT_BITMAP, "Entry 0 of \"t.dat\" is damaged"},
      {DatWriter::Bitmap(16, -4, 4, 64), DAT_BITMAP, "Entry 0 of \"t.dat\" is damaged"},
      {DatWriter::Sample(16, 22050, 10, 20), DAT_SAMPLE, "Entry 0 of \"t.dat\" has the wrong kind of object"},
  };
  for (const Case &c : cases) {
    DatWriter d;
    d.Object(c.first_type, c.first);
    // Entries 1 to 10 are small but complete 2 x 2 8-bit bitmaps (4 bytes), so entry 0 carries the
    // only bitmap fault.
    for (int i = 1; i < DATA_ENTRY_COUNT; i++) d.Object(DAT_BITMAP, DatWriter::Bitmap(8, 2, 2, 4));
    ASSERT_TRUE(d.Save("t.dat"));
    EXPECT_EQ(c.expected, Scan("t.dat"));
  }
}

TEST(DatafileScan, RefusesEveryCutOfAFileAndTooFewEntries) {
  DatWriter d;
  // 3 x 3 at 32 bits takes 36 bytes, so each of these objects is whole.
  for (int i = 0; i < 4; i++) d.Object(DAT_BITMAP, DatWriter::Bitmap(32, 3, 3, 36));
  ASSERT_TRUE(d.Save("t.dat"));
  EXPECT_EQ("\"t.dat\" holds 4 entries; the game needs 11", Scan("t.dat"));
  d.count = 11;  // the header now promises more than the file holds
  ASSERT_TRUE(d.Save("t.dat"));
  EXPECT_EQ("Unable to load \"t.dat\": the file is cut short or damaged at entry 4", Scan("t.dat"));
  // Cuts at every seventh byte, starting with a file of header only; none of them may pass.
  for (long cut = 0; cut < static_cast<long>(d.bytes.size()); cut += 7) {
    ASSERT_TRUE(d.Save("t.dat", cut));
    EXPECT_NE("ok", Scan("t.dat")) << "cut at " << cut;
  }
}
