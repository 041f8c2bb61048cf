// The built game content as the game and the toolkit load it: zib.dat by entry index and kind,
// vuri.dat by object name, zib.txt next to them.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "content_paths.h"
#include "music/music.h"

namespace {

// Pixels equal to this value count as transparent in every check below; the comparison only holds
// for bitmaps loaded at 32 bits, which the fixture sets up.
constexpr int kMaskColour32 = 0xff00ff;  // makecol32(255, 0, 255)

// One zib.dat load is shared by every test in the suite; data stays null if the load fails, so
// each test that reads it asserts it first.
class Content : public ::testing::Test {
 protected:
  // SYSTEM_NONE needs no display or sound driver. Depth and COLORCONV_TOTAL are set before loading
  // so that bitmaps arrive at 32 bits and their getpixel values compare directly with
  // kMaskColour32. music_register_type comes before load_datafile because entries 5 and 6 are
  // later read as ZODED structures.
  static void SetUpTestSuite() {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    set_color_conversion(COLORCONV_TOTAL);
    music_register_type();
    data = load_datafile((std::string(content::kRunDir) + "/zib.dat").c_str());
  }
  static void TearDownTestSuite() {
    if (data) unload_datafile(data);
    data = nullptr;
  }
  // Builds the path on each call; the vuri.dat tests load objects one at a time by name rather
  // than keeping the whole file.
  static std::string Vuri() { return std::string(content::kRunDir) + "/vuri.dat"; }
  static DATAFILE *data;
};
DATAFILE *Content::data = nullptr;

// Every pixel lands in exactly one of the two counts, so opaque + masked equals w * h.
struct Coverage {
  int opaque = 0, masked = 0;
  double r = 0, g = 0, b = 0;  // mean colour of the opaque pixels
};
// The mean colour is taken over opaque pixels only. For example, a 2x1 bitmap holding one magenta
// pixel and one (200, 0, 0) pixel gives masked 1, opaque 1 and r 200. With no opaque pixels the
// sums stay 0 rather than dividing by zero.
Coverage Measure(BITMAP *bmp) {
  Coverage c;
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++) {
      const int p = getpixel(bmp, x, y);
      if (p == kMaskColour32) {
        c.masked++;
      } else {
        c.opaque++;
        c.r += getr32(p), c.g += getg32(p), c.b += getb32(p);
      }
    }
  if (c.opaque) c.r /= c.opaque, c.g /= c.opaque, c.b /= c.opaque;
  return c;
}

// Fraction of pixels whose opacity differs between two bitmaps of one size.
double MaskDifference(BITMAP *a, BITMAP *b) {
  // Reads b at a's coordinates, so b must be at least a's size; the caller asserts equal sizes
  // first.
  int differ = 0;
  for (int y = 0; y < a->h; y++)
    for (int x = 0; x < a->w; x++)
      if ((getpixel(a, x, y) == kMaskColour32) != (getpixel(b, x, y) == kMaskColour32)) differ++;
  // For example, 100 differing pixels on a 32x32 sprite give about 0.098.
  return static_cast<double>(differ) / (a->w * a->h);
}

// Entries 0 to 3 are bitmaps, 4 is the font, 5 and 6 are music and 7 to 10 are sounds. Asserting
// on DAT_END stops the loop before it reads past a short file.
TEST_F(Content, GameDatafileHoldsElevenEntriesInTheGamesOrder) {
  ASSERT_NE(data, nullptr) << "zib.dat did not load";
  const int kinds[] = {DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_FONT, MUSIC_DAT_VXM,
                       MUSIC_DAT_VXM, DAT_SAMPLE, DAT_SAMPLE, DAT_SAMPLE, DAT_SAMPLE};
  for (int i = 0; i < 11; i++) {
    ASSERT_NE(data[i].type, DAT_END) << "entry " << i;
    EXPECT_EQ(data[i].type, kinds[i]) << "entry " << i;
    EXPECT_NE(data[i].dat, nullptr) << "entry " << i;
  }
  EXPECT_EQ(data[11].type, DAT_END) << "nothing after the score sound, not even grabber information";
}

TEST_F(Content, SpritesFitThePlayFieldAndHaveTransparentPixels) {
  ASSERT_NE(data, nullptr);
  BITMAP *back = static_cast<BITMAP *>(data[0].dat);
  EXPECT_EQ(back->w, 800);
  EXPECT_EQ(back->h, 600);

  BITMAP *racer1 = static_cast<BITMAP *>(data[1].dat);
  // The status strip is the taller of racer and font, plus 4. For example, a 32-pixel racer and a
  // 14-pixel font give a 36-pixel strip and an 800x564 field.
  const int strip = std::max(racer1->h, text_height(static_cast<FONT *>(data[4].dat))) + 4;
  const int field_w = 800, field_h = 600 - strip;
  for (int i = 1; i <= 3; i++) {
    BITMAP *s = static_cast<BITMAP *>(data[i].dat);
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_GE(std::max(s->w, s->h), 24);
    EXPECT_LE(std::max(s->w, s->h), 48);
    EXPECT_LT(s->w, field_w);
    EXPECT_LT(s->h, field_h);
    const Coverage c = Measure(s);
    // More than a tenth of the sprite must be transparent and more than a third opaque.
    EXPECT_GT(c.masked, s->w * s->h / 10) << "magenta marks the background";
    EXPECT_GT(c.opaque, s->w * s->h / 3);
    // The shadow is the silhouette: a sprite touching its own box everywhere would cast a square.
    EXPECT_EQ(getpixel(s, 0, 0), kMaskColour32);
    EXPECT_EQ(getpixel(s, s->w - 1, s->h - 1), kMaskColour32);
  }
}

TEST_F(Content, RacersDifferInColourAndShowWhichWayIsFront) {
  ASSERT_NE(data, nullptr);
  BITMAP *r1 = static_cast<BITMAP *>(data[1].dat);
  BITMAP *r2 = static_cast<BITMAP *>(data[2].dat);
  const Coverage c1 = Measure(r1), c2 = Measure(r2);
  EXPECT_GT(c1.r, c1.b + 40) << "racer 1 is red";
  EXPECT_GT(c2.b, c2.r + 40) << "racer 2 is blue";
  ASSERT_EQ(r1->w, r2->w);
  ASSERT_EQ(r1->h, r2->h);
  // MaskDifference needs equal sizes, hence the two ASSERT_EQ lines before it.
  EXPECT_GT(MaskDifference(r1, r2), 0.08) << "the two racers differ in shape";
  // A sprite that looks the same turned half round hides its heading.
  for (BITMAP *r : {r1, r2}) {
    // The target is filled with the mask colour so that corners the rotation leaves uncovered read
    // as transparent rather than as stray colour.
    BITMAP *turned = create_bitmap(r->w, r->h);
    int colour_changes = 0;
    clear_to_color(turned, kMaskColour32);
    // In Allegro fixed-point angles 256 is a full turn, so 128 is a half turn.
    rotate_sprite(turned, r, 0, 0, itofix(128));
    for (int y = 0; y < r->h; y++)
      for (int x = 0; x < r->w; x++) {
        const int a = getpixel(r, x, y), b = getpixel(turned, x, y);
        // A pixel counts as changed when its R, G and B differences sum to more than 120. More
        // than a tenth of the pixels must change.
        if (std::abs(getr32(a) - getr32(b)) + std::abs(getg32(a) - getg32(b)) + std::abs(getb32(a) - getb32(b)) > 120)
          colour_changes++;
      }
    EXPECT_GT(colour_changes, r->w * r->h / 10);
    destroy_bitmap(turned);
  }
}

TEST_F(Content, TargetLooksDifferentPartWayThroughATurn) {
  ASSERT_NE(data, nullptr);
  BITMAP *t = static_cast<BITMAP *>(data[3].dat);
  BITMAP *turned = create_bitmap(t->w, t->h);
  clear_to_color(turned, kMaskColour32);
  // 21 of 256 is roughly 30 degrees.
  rotate_sprite(turned, t, 0, 0, itofix(21));  // seven frames of the match's spin
  int changed = 0;
  for (int y = 0; y < t->h; y++)
    for (int x = 0; x < t->w; x++) {
      const int a = getpixel(t, x, y), b = getpixel(turned, x, y);
      if (std::abs(getr32(a) - getr32(b)) + std::abs(getg32(a) - getg32(b)) + std::abs(getb32(a) - getb32(b)) > 120)
        changed++;
    }
  EXPECT_GT(changed, t->w * t->h / 10);
  destroy_bitmap(turned);
}

TEST_F(Content, FontIsAMonoProportionalFontForEveryPrintableCharacter) {
  ASSERT_NE(data, nullptr);
  FONT *f = static_cast<FONT *>(data[4].dat);
  EXPECT_TRUE(is_mono_font(f)) << "the toolkit colours its text";
  EXPECT_GE(text_height(f), 12);
  EXPECT_LE(text_height(f), 16);
  // A single range from 32 to 255 is required, so every code in that span must have a glyph slot.
  ASSERT_EQ(get_font_ranges(f), 1);
  EXPECT_EQ(get_font_range_begin(f, 0), 32);
  EXPECT_EQ(get_font_range_end(f, 0), 255);
  EXPECT_LT(text_length(f, "i"), text_length(f, "W"));
  BITMAP *b = create_bitmap(32, 32);
  for (int ch = 33; ch <= 255; ch++) {
    if (ch >= 127 && ch <= 160) continue;  // no glyphs there (160 is a no-break space)
    char text[8];
    // usetc writes ch in Allegro's current text encoding and returns its byte count; the second
    // call puts the terminator straight after it.
    usetc(text + usetc(text, ch), 0);
    clear_to_color(b, 0);
    // Draws white text with a transparent background onto black, so any nonzero pixel means the
    // glyph drew something. A 32x32 area is enough because the height is capped at 16.
    textout_ex(b, f, text, 0, 0, 0xffffff, -1);
    int set = 0;
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) set += getpixel(b, x, y) != 0;
    EXPECT_GT(set, 0) << "character " << ch << " draws nothing";
  }
  destroy_bitmap(b);
}

TEST_F(Content, SoundsAreShortLoudAndStartAndEndSilently) {
  ASSERT_NE(data, nullptr);
  const char *names[] = {"back", "move", "select", "score"};
  long lengths[4];
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(names[i]);
    // Maps the four sounds to entries 7 to 10 in the order of names.
    SAMPLE *s = static_cast<SAMPLE *>(data[7 + i].dat);
    ASSERT_EQ(s->bits, 16);
    ASSERT_EQ(s->stereo, 0);
    // For example, 11025 frames at 22050 Hz is exactly 0.5 s and fails this check.
    EXPECT_LT(static_cast<double>(s->len) / s->freq, 0.5);
    EXPECT_GT(static_cast<double>(s->len) / s->freq, 0.03);
    lengths[i] = static_cast<long>(s->len);
    // Allegro keeps 16-bit samples unsigned, centred on 0x8000.
    const uint16_t *p = static_cast<const uint16_t *>(s->data);
    int peak = 0;
    double energy = 0;
    for (unsigned long k = 0; k < s->len; k++) {
      const int v = p[k] - 0x8000;
      peak = std::max(peak, std::abs(v));
      energy += static_cast<double>(v) * v;
    }
    // 0.8 * 32768 is about 26214; the RMS bound on the next line is about 3277.
    EXPECT_GT(peak, 0.8 * 32768) << "peak-normalised";
    EXPECT_GT(std::sqrt(energy / s->len), 0.1 * 32768) << "not mostly silence";
    // 330 is about one percent of full scale.
    EXPECT_LT(std::abs(p[0] - 0x8000), 330) << "starts at rest: no click";
    EXPECT_LT(std::abs(p[s->len - 1] - 0x8000), 330) << "ends at rest: no click";
  }
  // After sorting, adjacent_find finds any two equal lengths; distinct lengths stand in for
  // distinct sounds.
  std::sort(lengths, lengths + 4);
  EXPECT_TRUE(std::adjacent_find(lengths, lengths + 4) == lengths + 4) << "four different sounds";
}

TEST_F(Content, MusicEntriesAreMultiChannelModulesOfAMinuteOrMore) {
  ASSERT_NE(data, nullptr);
  for (int i = 5; i <= 6; i++) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const ZODED *m = static_cast<const ZODED *>(data[i].dat);
    EXPECT_GE(m->channel_count, 4);
    EXPECT_GE(m->instrument_count, 4);
    ASSERT_GT(m->tempo, 0);
    // The scores use no speed or tempo changes, so the length follows from the order list.
    double seconds = 0;
    for (int o = 0; o < m->song_length; o++) {
      // Guards the patterns index on the next line.
      ASSERT_LT(m->orders[o], m->pattern_count);
      // Each row lasts speed ticks of 2.5 / tempo seconds. For example, 64 rows at speed 6 and
      // tempo 125 take 64 * 6 * 2.5 / 125 = 7.68 s.
      seconds += m->patterns[m->orders[o]].rows * m->speed * 2.5 / m->tempo;
    }
    EXPECT_GE(seconds, 60.0);
  }
  const ZODED *match = static_cast<const ZODED *>(data[5].dat);
  const ZODED *menu = static_cast<const ZODED *>(data[6].dat);
  EXPECT_NE(std::string(match->name), std::string(menu->name));
  EXPECT_GT(match->tempo, menu->tempo) << "the match theme is the faster one";
}

// Every resource the toolkit asks for, found under its exact object name.
TEST_F(Content, ToolkitResourcesAreFoundByTheirExactNames) {
  struct Expect {
    const char *name;
    int min_size, max_size;
  };
  const Expect objects[] = {{"_bmp_mouse", 10, 32}, {"vert", 10, 32},        {"horiz", 10, 32},
                            {"move", 10, 32},       {"player", 18, 18},      {"multiplayer", 18, 18},
                            {"question", 18, 18},   {"exit", 18, 18},        {"yes", 18, 18},
                            {"no", 18, 18},         {"cancel", 18, 18}};
  // The whole file is loaded once only to count its entries; each object is then loaded separately
  // by name, as the toolkit does.
  DATAFILE *all = load_datafile(Vuri().c_str());
  ASSERT_NE(all, nullptr);
  int count = 0;
  while (all[count].type != DAT_END) count++;
  EXPECT_EQ(count, 11);
  for (const Expect &e : objects) {
    SCOPED_TRACE(e.name);
    DATAFILE *d = load_datafile_object(Vuri().c_str(), e.name);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->type, DAT_BITMAP);
    // The NAME property must match exactly, including its case.
    EXPECT_STREQ(get_datafile_property(d, DAT_ID('N', 'A', 'M', 'E')), e.name) << "name stored in exactly this case";
    BITMAP *b = static_cast<BITMAP *>(d->dat);
    // With both bounds at 18, this requires an 18x18 bitmap.
    EXPECT_GE(std::min(b->w, b->h), e.min_size);
    EXPECT_LE(std::max(b->w, b->h), e.max_size);
    const Coverage c = Measure(b);
    EXPECT_GT(c.masked, 0);
    EXPECT_GT(c.opaque, b->w * b->h / 8);
    unload_datafile_object(d);
  }
  unload_datafile(all);
}

TEST_F(Content, PointersHaveTheirHotSpotsWhereTheToolkitPutsTheMouse) {
  DATAFILE *arrow = load_datafile_object(Vuri().c_str(), "_bmp_mouse");
  ASSERT_NE(arrow, nullptr);
  // The arrow is drawn with its top-left corner on the mouse: the tip is there.
  EXPECT_NE(getpixel(static_cast<BITMAP *>(arrow->dat), 0, 0), kMaskColour32);
  unload_datafile_object(arrow);
  // The others are drawn centred: their middle pixel marks the spot.
  for (const char *name : {"vert", "horiz", "move"}) {
    DATAFILE *d = load_datafile_object(Vuri().c_str(), name);
    ASSERT_NE(d, nullptr) << name;
    BITMAP *b = static_cast<BITMAP *>(d->dat);
    EXPECT_NE(getpixel(b, b->w / 2, b->h / 2), kMaskColour32) << name;
    EXPECT_EQ(getpixel(b, 0, 0), kMaskColour32) << name;
    unload_datafile_object(d);
  }
}

TEST_F(Content, AnswerGlyphsCarryTheirColours) {
  struct Case {
    const char *name;
    char dominant;  // 'r', 'g' or 'b'
  };
  for (const Case &c : {Case{"yes", 'g'}, Case{"no", 'r'}, Case{"cancel", 'r'}, Case{"question", 'b'}, Case{"player", 'b'}}) {
    DATAFILE *d = load_datafile_object(Vuri().c_str(), c.name);
    ASSERT_NE(d, nullptr) << c.name;
    const Coverage m = Measure(static_cast<BITMAP *>(d->dat));
    // The named channel's mean must be at least the largest of the three, so ties pass.
    const double top = c.dominant == 'r' ? m.r : c.dominant == 'g' ? m.g : m.b;
    EXPECT_GE(top, std::max({m.r, m.g, m.b})) << c.name;
    unload_datafile_object(d);
  }
}

// The game's default depth is 16 bits, where colours lose their low bits: a nearly magenta pixel
// would turn into a hole. Every sprite and resource keeps exactly its transparent pixels there.
TEST_F(Content, TransparencyIsTheSameAtTheDefault16BitDepth) {
  struct Object {
    std::string file;
    const char *name;
  };
  const std::string zib = std::string(content::kRunDir) + "/zib.dat";
  std::vector<Object> objects = {{zib, "racer1"}, {zib, "racer2"}, {zib, "target"}};
  for (const char *n : {"_bmp_mouse", "vert", "horiz", "move", "player", "multiplayer", "question", "exit", "yes", "no", "cancel"})
    objects.push_back({Vuri(), n});
  for (const Object &o : objects) {
    SCOPED_TRACE(o.name);
    // load_datafile_object converts to the current colour depth, so the depth is switched around
    // each load and restored to 32 so that later loads still compare against kMaskColour32.
    set_color_depth(32);
    DATAFILE *deep = load_datafile_object(o.file.c_str(), o.name);
    set_color_depth(16);
    DATAFILE *shallow = load_datafile_object(o.file.c_str(), o.name);
    set_color_depth(32);
    ASSERT_NE(deep, nullptr);
    ASSERT_NE(shallow, nullptr);
    BITMAP *a = static_cast<BITMAP *>(deep->dat), *b = static_cast<BITMAP *>(shallow->dat);
    ASSERT_EQ(bitmap_color_depth(b), 16);
    int holes_a = 0, holes_b = 0;
    for (int y = 0; y < a->h; y++)
      for (int x = 0; x < a->w; x++) {
        // Each bitmap is compared with its own mask colour because the 16-bit mask value differs
        // from the 32-bit one. Only the counts are compared, not the positions.
        holes_a += getpixel(a, x, y) == bitmap_mask_color(a);
        holes_b += getpixel(b, x, y) == bitmap_mask_color(b);
      }
    EXPECT_EQ(holes_a, holes_b);
    unload_datafile_object(deep);
    unload_datafile_object(shallow);
  }
}

TEST_F(Content, HelpTextSitsBesideTheDatafilesAndNamesEverySetting) {
  const std::string path = std::string(content::kRunDir) + "/zib.txt";
  FILE *f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  char buf[4096];
  // Reads the whole file in 4096-byte chunks until fread returns 0.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  for (const char *word : {"ScreenWidth", "ScreenHeight", "bpp", "window", "SoundVolume", "MusicVolume",
                           "[SingleKeys]", "[Player1Keys]", "[Player2Keys]", "Up Cursor", "Escape",
                           "End Game and Return to Menu?"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
  // The viewer measures and copies lines through a 512-byte buffer.
  size_t start = 0;
  // nl - start is the line length without its newline; keeping it under 511 leaves room for the
  // newline and a terminator in 512 bytes.
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) EXPECT_LT(nl - start, 511u);
}

}  // namespace
