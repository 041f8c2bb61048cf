// In an 8-bit screen mode translucency comes from a colour map the toolkit owns.
#include "gui/vx.h"
#include "gui_env.h"

#include <gtest/gtest.h>

static ::testing::Environment *const window_env =
    ::testing::AddGlobalTestEnvironment(new vxtest::WindowEnvironment(8, 320, 200));

TEST(EightBitMode, TranslucencyUsesAnOwnedColourMapFreedAtShutdown) {
  std::remove("vxuierr.log");
  PALETTE pal;
  generate_332_palette(pal);
  set_palette(pal);
  ASSERT_EQ(nullptr, color_map);
  ASSERT_EQ(1, VX_Init(30));
  EXPECT_EQ(0, VX_ColMask);  // colour 0 is transparent in 8-bit bitmaps
  ASSERT_NE(nullptr, color_map);
  // Weight 168 of 255: white over black comes out about two thirds bright.
  const int white = makecol(255, 255, 255), black = makecol(0, 0, 0);
  const int mixed = color_map->data[white][black];
  EXPECT_NEAR(168, pal[mixed].r * 255 / 63, 40);

  COLOR_MAP *map = color_map;
  VX_SetTranslucency(50);
  EXPECT_EQ(map, color_map);  // refilled, not reallocated
  VX_Shutdown();
  EXPECT_EQ(nullptr, color_map);
}
