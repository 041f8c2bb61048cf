// The real "zib.dat" loaded the way the game loads it, in every colour depth the settings offer:
// the sprites keep exactly the transparent pixels they have in 32 bits, and drawn on a field they
// cover, and shadow, the same pixels as in 32 bits (no boxes, no square shadows).
#include <allegro.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "music/music.h"
#include "tests/game/game_env.h"

namespace {

using gametest::CaptureMessage;
using gametest::kScreenH;
using gametest::kScreenW;

constexpr int kSpriteEntries[] = {DATA_RACER1, DATA_RACER2, DATA_TARGET};
constexpr unsigned char kAngles[] = {0, 45, 160};

// One flag per pixel of a w x h area.
using Coverage = std::vector<bool>;

Coverage TransparentPixels(BITMAP *sprite) {
  Coverage c;
  const int mask = bitmap_mask_color(sprite);
  for (int y = 0; y < sprite->h; y++)
    for (int x = 0; x < sprite->w; x++) c.push_back(getpixel(sprite, x, y) == mask);
  return c;
}

// A field of one colour, larger than any turn of the sprite, and what drawing on it changed.
struct Field {
  BITMAP *bmp;
  explicit Field(BITMAP *sprite, int colour) {
    const int side = sprite->w + sprite->h + 4;
    bmp = create_bitmap(side, side);
    clear_to_color(bmp, colour);
  }
  ~Field() { destroy_bitmap(bmp); }
  Coverage Differs(const Field &other) const {
    Coverage c;
    for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++) c.push_back(getpixel(bmp, x, y) != getpixel(other.bmp, x, y));
    return c;
  }
};

// Pixels a sprite covers: drawn over two differently coloured fields, only covered pixels agree.
Coverage SpriteCover(BITMAP *sprite, unsigned char angle) {
  Field a(sprite, makecol(0, 120, 0)), b(sprite, makecol(160, 90, 10));
  VX_DrawRotatedSprite(a.bmp, sprite, sprite->h / 2 + 2, sprite->w / 2 + 2, angle);
  VX_DrawRotatedSprite(b.bmp, sprite, sprite->h / 2 + 2, sprite->w / 2 + 2, angle);
  Coverage c = a.Differs(b);
  c.flip();
  return c;
}

// Pixels a drop shadow darkens on a grass-coloured field.
Coverage ShadowCover(BITMAP *sprite, unsigned char angle) {
  Field clean(sprite, makecol(0, 120, 0)), shaded(sprite, makecol(0, 120, 0));
  VX_DrawShadow(shaded.bmp, sprite, sprite->h / 2 + 2, sprite->w / 2 + 2, angle);
  return shaded.Differs(clean);
}

size_t Count(const Coverage &c) {
  size_t n = 0;
  for (bool b : c) n += b;
  return n;
}

class ColourDepthTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(0, install_allegro(SYSTEM_AUTODETECT, &errno, atexit)) << "needs an X display";
    system_driver->message = CaptureMessage;
    music_register_type();  // the music entries load as the game loads them
  }
  static void TearDownTestSuite() { allegro_exit(); }

  // What each depth found, keyed by depth; 32 bits, where magenta passes through unchanged, is
  // the reference the other depths must match.
  struct Seen {
    std::vector<Coverage> transparent, covered, shaded;
  };
  static std::map<int, Seen> &Found() {
    static std::map<int, Seen> found;
    return found;
  }

  void SetUp() override {
    set_color_depth(GetParam());
    ASSERT_EQ(0, set_gfx_mode(GFX_AUTODETECT_WINDOWED, kScreenW, kScreenH, 0, 0)) << allegro_error;
    VX_InitColours();
    VX_SetTranslucency(-1);
  }
  void TearDown() override {
    UnloadGameData();
    VX_Shutdown();  // frees the 8-bit colour map
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  }
};

TEST_P(ColourDepthTest, SpritesKeepTheirTransparentPixels) {
  const int depth = GetParam();
  char message[512] = "";
  const int conversion = get_color_conversion();
  ASSERT_EQ(1, LoadGameData(ZIB_RUN_DIR "/" GAME_DATA_FILE, message, sizeof message)) << message;
  EXPECT_EQ(conversion, get_color_conversion()) << "the caller's conversion mode is given back";

  Seen &seen = Found()[depth];
  for (int entry : kSpriteEntries) {
    BITMAP *sprite = static_cast<BITMAP *>(GameData[entry].dat);
    ASSERT_EQ(depth, bitmap_color_depth(sprite)) << "entry " << entry;
    seen.transparent.push_back(TransparentPixels(sprite));
    for (unsigned char angle : kAngles) {
      seen.covered.push_back(SpriteCover(sprite, angle));
      seen.shaded.push_back(ShadowCover(sprite, angle));
    }
  }

  const auto ref = Found().find(32);
  ASSERT_NE(Found().end(), ref) << "the 32-bit reference runs first";
  for (size_t i = 0; i < seen.transparent.size(); i++) {
    const size_t clear = Count(ref->second.transparent[i]);
    const size_t all = ref->second.transparent[i].size();
    ASSERT_TRUE(clear > all / 10 && clear < all * 9 / 10) << "sprite " << i << ": " << clear << " of " << all;
    EXPECT_TRUE(seen.transparent[i] == ref->second.transparent[i])
        << "sprite " << i << " at " << depth << " bits: " << Count(seen.transparent[i]) << " transparent pixels, "
        << clear << " in 32 bits";
  }
  for (size_t i = 0; i < seen.covered.size(); i++) {
    EXPECT_GT(Count(ref->second.shaded[i]), 0u);
    EXPECT_TRUE(seen.covered[i] == ref->second.covered[i])
        << "drawing " << i << " at " << depth << " bits covers " << Count(seen.covered[i]) << " pixels, "
        << Count(ref->second.covered[i]) << " in 32 bits";
    EXPECT_TRUE(seen.shaded[i] == ref->second.shaded[i])
        << "shadow " << i << " at " << depth << " bits darkens " << Count(seen.shaded[i]) << " pixels, "
        << Count(ref->second.shaded[i]) << " in 32 bits";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, ColourDepthTest, ::testing::Values(32, 24, 16, 15, 8),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return std::to_string(info.param) + "bits";
                         });

}  // namespace
