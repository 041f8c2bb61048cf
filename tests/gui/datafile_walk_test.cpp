// The datafile walk: which files it proves safe, which it refuses and where, and the resource
// lookups that rest on it.
#include "gui/datafile_walk.h"
#include "gui/vx.h"
#include "datafile_walk_fixture.h"
#include "gui_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

static ::testing::Environment *const window_env =
    ::testing::AddGlobalTestEnvironment(new vxtest::WindowEnvironment(32, 320, 240));

using vxtest::Dat;

namespace {

VX_DatafileWalk Walk(const std::vector<unsigned char> &file, VX_DatafileCheck check = nullptr, void *user = nullptr) {
  EXPECT_TRUE(vxtest::WriteBytes("t.dat", file));
  VX_DatafileWalk w = {-99, -99, -99};
  const int ok = VX_WalkDatafile("t.dat", check, user, &w);
  EXPECT_EQ(ok, w.result == VX_WALK_OK ? 1 : 0);
  return w;
}

// A datafile of one object of `type` holding `data`, after a good bitmap at entry 0.
std::vector<unsigned char> Second(int type, const std::vector<unsigned char> &data) {
  Dat d;
  d.Object(DAT_BITMAP, Dat::Image(8, 2, 2, 4));
  d.Object(type, data);
  return d.File();
}

// A datafile nesting `levels` datafiles, the innermost holding `inner`.
std::vector<unsigned char> Nested(int levels, const Dat &inner) {
  std::vector<unsigned char> body = inner.Body();
  for (int i = 0; i < levels; i++) {
    Dat d;
    d.Object(DAT_FILE, body);
    body = d.Body();
  }
  Dat top;
  top.Object(DAT_FILE, body);
  return top.File();
}

}  // namespace

TEST(DatafileWalk, RefusesBrokenLayoutsAtTheObjectThatBreaks) {
  Dat one;
  one.Object(DAT_DATA, {1, 2, 3});
  Dat mismatched;
  mismatched.Object(DAT_DATA, {1, 2, 3}, {"X"}, 3, 2);
  Dat long_prop;
  long_prop.Object(DAT_DATA, {1}, {std::string(70000, 'a')});
  Dat negative;
  negative.Object(DAT_DATA, {1, 2, 3}, {"X"}, -3, -3);
  Dat packed;
  packed.Object(DAT_DATA, {1, 2, 3}, {"X"}, 3, -40);
  Dat zero;
  zero.Object(0, {1, 2, 3});
  Dat end;
  end.Object(DAT_DATA, {1});
  end.Object(DAT_END, {1, 2, 3});
  Dat end_property;
  Dat::AppendLongs(&end_property.objects, {DAT_PROPERTY, DAT_END, 1});
  end_property.objects.push_back('x');
  end_property.Object(DAT_DATA, {1});

  struct Case {
    const char *what;
    std::vector<unsigned char> file;
    int result;
    long entry;
  } cases[] = {
      {"no datafile magic", {'s', 'l', 'h', '.', 'A', 'L', 'L', '!', 0, 0, 0, 1}, VX_WALK_NOT_DATAFILE, 0},
      {"header cut", {'s', 'l', 'h', '.', 'A', 'L', 'L', '.', 0, 0}, VX_WALK_NOT_DATAFILE, 0},
      {"negative count", one.File(-1), VX_WALK_NOT_DATAFILE, 0},
      {"absurd count", one.File(100000), VX_WALK_NOT_DATAFILE, 0},
      {"more objects promised than held", one.File(2), VX_WALK_CUT, 1},
      {"sizes disagree", mismatched.File(), VX_WALK_DAMAGED, 0},
      {"property too long", long_prop.File(), VX_WALK_CUT, 0},
      {"negative size", negative.File(), VX_WALK_CUT, 0},
      {"compressed object", packed.File(), VX_WALK_COMPRESSED, 0},
      {"empty datafile", Dat().File(), VX_WALK_OK, 0},
      {"an object past the count", one.File(0), VX_WALK_CUT, 0},
      {"a byte past the last object", Dat::Append(one.File(), {0}), VX_WALK_CUT, 1},
      {"an object of type 0", zero.File(), VX_WALK_DAMAGED, 0},
      {"an object of the end type", end.File(), VX_WALK_DAMAGED, 1},
      {"a property of the end type", end_property.File(), VX_WALK_DAMAGED, 0},
  };
  for (const Case &c : cases) {
    const VX_DatafileWalk w = Walk(c.file);
    EXPECT_EQ(c.result, w.result) << c.what;
    EXPECT_EQ(c.entry, w.entry) << c.what;
  }
  // Every cut of a sound two-object file is refused; the whole file is not.
  Dat two;
  two.Object(DAT_BITMAP, Dat::Image(24, 3, 2, 18));
  two.Object(DAT_SAMPLE, Dat::Sound(8, 5, 5));
  const std::vector<unsigned char> whole = two.File();
  EXPECT_EQ(VX_WALK_OK, Walk(whole).result);
  for (size_t cut = 0; cut < whole.size(); cut++) {
    const std::vector<unsigned char> part(whole.begin(), whole.begin() + cut);
    EXPECT_NE(VX_WALK_OK, Walk(part).result) << "cut at " << cut;
  }
}

TEST(DatafileWalk, ObjectsMayPromiseNoMoreThanTheyHold) {
  std::vector<unsigned char> mono_font = Dat::Words({0, 1});       // new layout, one range
  mono_font.push_back(1);                                           // mono
  Dat::AppendLongs(&mono_font, {32, 33});                           // two glyphs
  Dat::AppendWords(&mono_font, {9, 2});                             // 9 wide: 2 bytes a row
  mono_font.insert(mono_font.end(), 4, 0xff);
  std::vector<unsigned char> short_font = mono_font;
  Dat::AppendWords(&mono_font, {3, 1});
  mono_font.push_back(0x80);
  Dat::AppendWords(&short_font, {3, 40});                          // 40 rows promised, 1 held
  short_font.push_back(0x80);
  std::vector<unsigned char> huge_range = Dat::Words({0, 1});
  huge_range.push_back(1);
  Dat::AppendLongs(&huge_range, {0, 0x7fffffff});
  Dat::AppendWords(&huge_range, {1, 1});
  huge_range.push_back(0);
  std::vector<unsigned char> midi = Dat::Words({96});  // 32 tracks, each its length and its bytes
  for (int t = 0; t < 32; t++) {
    Dat::AppendLongs(&midi, {t == 5 ? 3 : 0});
    if (t == 5) midi.insert(midi.end(), 3, 0x90);
  }
  std::vector<unsigned char> short_midi = midi;
  short_midi[2 + 5 * 4 + 3] = 4;  // track 5 promises a byte more than it holds
  std::vector<unsigned char> rle = Dat::Image(8, 4, 4, 0);
  Dat::AppendLongs(&rle, {10});
  std::vector<unsigned char> short_rle = rle;
  rle.insert(rle.end(), 10, 0);
  short_rle.insert(short_rle.end(), 9, 0);

  struct Case {
    const char *what;
    int type;
    std::vector<unsigned char> data;
    int result;
  } cases[] = {
      {"bitmap, 32 bits stored as 8.8.8", DAT_BITMAP, Dat::Image(32, 4, 4, 48), VX_WALK_OK},
      {"bitmap short by a byte", DAT_BITMAP, Dat::Image(24, 4, 4, 47), VX_WALK_DAMAGED},
      {"bitmap with alpha, 3 bytes a pixel", DAT_BITMAP, Dat::Image(-32, 4, 4, 48), VX_WALK_DAMAGED},
      {"bitmap of 4000 by 4000", DAT_BITMAP, Dat::Image(32, 4000, 4000, 64), VX_WALK_DAMAGED},
      {"bitmap of depth 12", DAT_BITMAP, Dat::Image(12, 2, 2, 64), VX_WALK_DAMAGED},
      {"bitmap of no width", DAT_BITMAP, Dat::Image(8, 0, 2, 64), VX_WALK_DAMAGED},
      {"bitmap of negative height", DAT_BITMAP, Dat::Image(8, 2, -2, 64), VX_WALK_DAMAGED},
      {"compiled sprite too large", DAT_C_SPRITE, Dat::Image(8, 9, 9, 64), VX_WALK_DAMAGED},
      {"header only", DAT_BITMAP, Dat::Words({8, 2}), VX_WALK_DAMAGED},
      {"stereo 16-bit sample", DAT_SAMPLE, Dat::Sound(-16, 5, 20), VX_WALK_OK},
      {"sample longer than held", DAT_SAMPLE, Dat::Sound(16, 5, 9), VX_WALK_DAMAGED},
      {"sample of 12 bits", DAT_SAMPLE, Dat::Sound(12, 1, 8), VX_WALK_DAMAGED},
      {"mono font", DAT_FONT, mono_font, VX_WALK_OK},
      {"font glyph short", DAT_FONT, short_font, VX_WALK_DAMAGED},
      {"font range of 2^31 glyphs", DAT_FONT, huge_range, VX_WALK_DAMAGED},
      {"MIDI", DAT_MIDI, midi, VX_WALK_OK},
      {"MIDI track short", DAT_MIDI, short_midi, VX_WALK_DAMAGED},
      {"RLE sprite", DAT_RLE_SPRITE, rle, VX_WALK_OK},
      {"RLE data short", DAT_RLE_SPRITE, short_rle, VX_WALK_DAMAGED},
      {"a type of the program's own", DAT_ID('M', 'I', 'N', 'E'), {0xff, 0xff, 0xff}, VX_WALK_OK},
  };
  for (const Case &c : cases) {
    const VX_DatafileWalk w = Walk(Second(c.type, c.data));
    EXPECT_EQ(c.result, w.result) << c.what;
    if (c.result != VX_WALK_OK) {
      EXPECT_EQ(1, w.entry) << c.what;
    }
  }
}

TEST(DatafileWalk, NestedDatafilesAreWalkedAndFaultsReportedAtTheOuterEntry) {
  Dat sound;
  sound.Object(DAT_BITMAP, Dat::Image(8, 2, 2, 4));
  Dat damaged;
  damaged.Object(DAT_BITMAP, Dat::Image(8, 2, 2, 3));
  Dat cut;
  cut.Object(DAT_BITMAP, Dat::Image(8, 2, 2, 4));
  std::vector<unsigned char> cut_body = cut.Body(2);  // promises an object it does not hold

  EXPECT_EQ(VX_WALK_OK, Walk(Nested(2, sound)).result);
  EXPECT_EQ(VX_WALK_DAMAGED, Walk(Nested(2, damaged)).result);
  Dat holder;
  holder.Object(DAT_DATA, {1});
  holder.Object(DAT_FILE, cut_body);
  const VX_DatafileWalk w = Walk(holder.File());
  EXPECT_EQ(VX_WALK_DAMAGED, w.result);
  EXPECT_EQ(1, w.entry);
  EXPECT_EQ(VX_WALK_OK, Walk(Nested(6, sound)).result);
  EXPECT_EQ(VX_WALK_DAMAGED, Walk(Nested(7, sound)).result);  // deeper than any real file goes
}

namespace {

struct Seen {
  std::vector<std::string> visits;
  std::string refuse;  // name of an object to refuse
  std::string accept;  // name of an object whose content the check vouches for
};

int Record(const VX_DatafileObject *o, void *user) {
  Seen *s = static_cast<Seen *>(user);
  s->visits.push_back(std::string(o->name) + "@" + std::to_string(o->depth) + "." + std::to_string(o->entry) +
                      (o->data ? "" : " packed") + (o->name_count > 1 ? " twice" : "") +
                      (o->plain_name ? "" : " unplain"));
  if (!s->refuse.empty() && s->refuse == o->name) return VX_CHECK_REFUSE;
  return !s->accept.empty() && s->accept == o->name ? VX_CHECK_ACCEPT : VX_CHECK_DEFAULT;
}

}  // namespace

TEST(DatafileWalk, TheCallersCheckSeesEveryObjectAndDecidesFirst) {
  Dat inner;
  inner.Object(DAT_DATA, {}, {});  // empty and unnamed: its bytes are there (none), not packed
  inner.Object(DAT_DATA, {1}, {"deep"});
  Dat d;
  d.Object(DAT_BITMAP, Dat::Image(8, 2, 2, 0), {"claimed"});  // broken unless vouched for
  d.Object(DAT_FILE, inner.Body(), {"box"});
  d.Object(DAT_DATA, {1, 2}, {"one", "two"});
  d.Object(DAT_DATA, {1, 2, 3}, {"t\xc3\xa9l\xc3\xa9"}, 3, -9);

  Seen all;
  all.accept = "claimed";
  VX_DatafileWalk w = Walk(d.File(), Record, &all);
  EXPECT_EQ(VX_WALK_COMPRESSED, w.result);
  EXPECT_EQ(3, w.entry);
  EXPECT_EQ((std::vector<std::string>{"claimed@0.0", "box@0.1", "@1.0", "deep@1.1", "two@0.2 twice",
                                      "t\xc3\xa9l\xc3\xa9@0.3 packed unplain"}),
            all.visits);

  Seen refusing;
  refusing.accept = "claimed";
  refusing.refuse = "deep";
  w = Walk(d.File(), Record, &refusing);
  EXPECT_EQ(VX_WALK_REFUSED, w.result);
  EXPECT_EQ(1, w.entry);

  Seen plain;  // without the check's word the broken bitmap is refused
  EXPECT_EQ(VX_WALK_DAMAGED, Walk(d.File(), Record, &plain).result);
  EXPECT_EQ(1u, plain.visits.size());
}

TEST(DatafileWalk, MissingFilesAndWholeFilePackingAsAllegroReadsThem) {
  VX_DatafileWalk w;
  EXPECT_EQ(0, VX_WalkDatafile("no-such.dat", nullptr, nullptr, &w));
  EXPECT_EQ(VX_WALK_MISSING, w.result);
  EXPECT_EQ(0, VX_WalkDatafile(nullptr, nullptr, nullptr, nullptr));

  // The grabber's tool packs a file as a whole (-c2) or object by object (-c1).
  BITMAP *bmp = create_bitmap_ex(24, 30, 20);
  clear_to_color(bmp, makecol24(10, 200, 30));
  ASSERT_EQ(0, save_bmp("g.bmp", bmp, nullptr));
  destroy_bitmap(bmp);
  for (const char *pack : {"-c2", "-c1"}) {
    std::remove("vuri.dat");
    const std::string make = std::string("dat -n0 -s1 ") + pack + " -a -t BMP vuri.dat g.bmp >/dev/null && dat -n0 -s1 " +
                             pack + " vuri.dat G_BMP NAME=cancel >/dev/null";
    ASSERT_EQ(0, std::system(make.c_str()));
    VX_WalkDatafile("vuri.dat", nullptr, nullptr, &w);
    BITMAP *found = VX_GetResource("cancel");
    if (std::string(pack) == "-c2") {
      EXPECT_EQ(VX_WALK_OK, w.result);
      ASSERT_NE(nullptr, found);
      EXPECT_EQ(30, found->w);
      EXPECT_EQ(makecol(10, 200, 30), getpixel(found, 5, 5));
    } else {
      // The inside of a compressed object cannot be proven; it counts as missing.
      EXPECT_EQ(VX_WALK_COMPRESSED, w.result);
      EXPECT_EQ(nullptr, found);
    }
    if (found) destroy_bitmap(found);
  }
  std::remove("vuri.dat");
  std::remove("g.bmp");
}

namespace {

// A file packed as a whole, token by token as Allegro unpacks it: a literal byte, or a copy of
// `length` bytes (3 to 18) from a position of the 4096-byte ring, whose writing starts at 4078.
struct Packer {
  std::vector<unsigned char> file = {'s', 'l', 'h', '!'};
  size_t flags = 0;
  int bit = 8;
  void Flag(bool literal) {
    if (bit == 8) {
      flags = file.size();
      file.push_back(0);
      bit = 0;
    }
    if (literal) file[flags] |= 1 << bit;
    bit++;
  }
  Packer &Bytes(const std::vector<unsigned char> &bytes) {
    for (unsigned char c : bytes) {
      Flag(true);
      file.push_back(c);
    }
    return *this;
  }
  Packer &Copy(int from, int length) {
    Flag(false);
    file.push_back(static_cast<unsigned char>(from));
    file.push_back(static_cast<unsigned char>(((from >> 8) << 4) | (length - 3)));
    return *this;
  }
};

}  // namespace

// The ring's last 18 bytes hold whatever the heap held until the stream writes them: a copy
// reading one of them unpacks differently from one read to the next, so what the walk proved
// is not what the loader would read (a count of 1 here could be millions there).
TEST(DatafileWalk, APackingThatReadsUnwrittenRingBytesIsRefused) {
  Dat one;
  one.Object(DAT_DATA, {1, 2, 3});
  const std::vector<unsigned char> plain = one.File();
  const std::vector<unsigned char> objects(plain.begin() + 12, plain.end());  // after magic and count
  const std::vector<unsigned char> magic = {'A', 'L', 'L', '.'};
  struct Case {
    const char *what;
    Packer packer;
    int result;
    int loaded;  // objects Allegro's loader gives for an accepted file
  } cases[] = {
      {"every byte literal", Packer().Bytes(magic).Bytes({0, 0, 0, 1}).Bytes(objects), VX_WALK_OK, 1},
      {"count copied from the zeroed ring", Packer().Bytes(magic).Copy(4060, 3).Bytes({1}).Bytes(objects),
       VX_WALK_OK, 1},
      {"count copied from its own output", Packer().Bytes(magic).Bytes({0}).Copy(4082, 3), VX_WALK_OK, 0},
      {"count copied from the unwritten ring", Packer().Bytes(magic).Copy(4091, 3).Bytes({1}).Bytes(objects),
       VX_WALK_NOT_DATAFILE, -1},
      {"a copy of the byte it is about to write", Packer().Bytes(magic).Bytes({0}).Copy(4083, 3),
       VX_WALK_NOT_DATAFILE, -1},
      {"a copy wrapping from the ring's last byte", Packer().Bytes(magic).Copy(4095, 3).Bytes({1}).Bytes(objects),
       VX_WALK_NOT_DATAFILE, -1},
  };
  for (const Case &c : cases) {
    const VX_DatafileWalk w = Walk(c.packer.file);
    EXPECT_EQ(c.result, w.result) << c.what;
    if (c.loaded < 0) continue;
    DATAFILE *all = load_datafile("t.dat");  // the helper packs as Allegro unpacks
    ASSERT_NE(nullptr, all) << c.what;
    int n = 0;
    while (all[n].type != DAT_END) n++;
    EXPECT_EQ(c.loaded, n) << c.what;
    unload_datafile(all);
  }
  std::remove("t.dat");
}

TEST(ResourceLookup, OnlyABitmapTheNameSurelyLeadsToIsLoaded) {
  struct Case {
    const char *what;
    std::vector<std::vector<std::string>> names;  // per object; the last object is a bitmap
    int first_type;
    bool found;
  } cases[] = {
      {"the bitmap", {{"other"}, {"VERT"}}, DAT_DATA, true},
      {"the name on data first", {{"vert"}, {"vert"}}, DAT_DATA, false},
      {"a name Allegro may read otherwise first", {{"v\xc3\xa9rt"}, {"vert"}}, DAT_DATA, false},
      {"an object named twice first", {{"a", "b"}, {"vert"}}, DAT_DATA, false},
  };
  for (const Case &c : cases) {
    Dat d;
    d.Object(c.first_type, Dat::Image(24, 2, 2, 12), c.names[0]);
    d.Object(DAT_BITMAP, Dat::Image(24, 3, 3, 27), c.names[1]);
    ASSERT_TRUE(vxtest::WriteBytes("vuri.dat", d.File()));
    BITMAP *bmp = VX_GetResource("vert");
    EXPECT_EQ(c.found, bmp != nullptr) << c.what;
    if (bmp) {
      EXPECT_EQ(3, bmp->w) << c.what;
      destroy_bitmap(bmp);
    }
  }
  std::remove("vuri.dat");
}
