/*
 * Tests the GUI core: start-up and its pointer bitmaps, drawing the pointer when a frame is
 * presented, resource lookup in the two datafiles, glyph loading, the error log and its message
 * boxes, the timer phase, dimming and mask-colour fixing. Every test shares one 32-bit 640 by 480
 * window, registered as a global environment. The Core fixture deletes the log and both datafiles
 * before each test, so log counts and lookups only see what that test creates. TearDown shuts the
 * core down whenever the double buffer exists.
 */
#include "gui/vx.h"
#include "gui/core_internal.h"
#include "gui/timer_internal.h"
#include "gui_env.h"
#include "datafile_builder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>
#include <unistd.h>

// Registered during static initialisation, so the window exists before any test runs and Rgb
// values are 32-bit colours.
static ::testing::Environment *const window_env =
    ::testing::AddGlobalTestEnvironment(new vxtest::WindowEnvironment(32, 640, 480));

namespace {

int Rgb(int r, int g, int b) { return makecol(r, g, b); }

class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    std::remove("vxuierr.log");
    std::remove("vxlocal.dat");
    std::remove("vuri.dat");
    vxtest::Messages().clear();
  }
  void TearDown() override {
    // A non-null double buffer shows that VX_Init ran and was not yet undone.
    if (VX_DoubleBuffer) VX_Shutdown();
    std::remove("vxlocal.dat");
    std::remove("vuri.dat");
  }
  // Draws one presented frame over a black buffer and returns the pixel at (x, y).
  static int PresentAndRead(signed char kind, BITMAP *sprite, int x, int y) {
    // Clearing to black means a pixel the pointer does not cover reads 0.
    clear_to_color(VX_DoubleBuffer, 0);
    VX_Present(kind, sprite);
    return getpixel(VX_DoubleBuffer, x, y);
  }
};

TEST_F(Core, WithoutResourceFilesPointersBecomeYellowSquaresAndEachIsLogged) {
  // With no vuri.dat, each of the four pointer entries fails to load, and each failure writes one
  // record.
  ASSERT_EQ(1, VX_Init(30));
  EXPECT_EQ(4, vxtest::LogRecords());
  const std::string log = vxtest::ReadFile("vxuierr.log");
  // One record: the ctime text, ">", the message, a blank line.
  const std::regex record(
      "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n"
      ">VX_Init: Unable to load mouse pointer entry from datafile \\((_bmp_mouse|vert|horiz|move)\\)\n\n");
  // Collects the entry name from each matching record in log order, so the check below covers both
  // the names and their order.
  auto begin = std::sregex_iterator(log.begin(), log.end(), record);
  std::vector<std::string> names;
  for (auto it = begin; it != std::sregex_iterator(); ++it) names.push_back((*it)[1]);
  EXPECT_EQ((std::vector<std::string>{"_bmp_mouse", "vert", "horiz", "move"}), names);

  mouse_x = 100;
  mouse_y = 100;
  const int yellow = Rgb(255, 255, 0);
  // The fallback square is 10 by 10. The arrow puts its top-left on the mouse, so it covers 100 to
  // 109, and 110 is outside.
  EXPECT_EQ(yellow, PresentAndRead(POINTER_ARROW, nullptr, 100, 100));  // top-left on the mouse
  EXPECT_EQ(yellow, PresentAndRead(POINTER_ARROW, nullptr, 109, 109));
  EXPECT_EQ(0, PresentAndRead(POINTER_ARROW, nullptr, 110, 110));
  // The other kinds centre the square: 100 - 10 / 2 = 95 is its first column.
  EXPECT_EQ(yellow, PresentAndRead(POINTER_VERT, nullptr, 95, 95));  // centred: 10 / 2 to the left
  EXPECT_EQ(0, PresentAndRead(POINTER_VERT, nullptr, 105, 105));

  // Errors were logged during start-up, so shutdown shows exactly one message box pointing to the
  // log.
  VX_Shutdown();
  ASSERT_EQ(1u, vxtest::Messages().size());
  EXPECT_EQ("VURI generated 1 or more error messages, view \"vxuierr.log\" for details", vxtest::Messages()[0]);
}

TEST_F(Core, PointerKindsDrawTheirBitmapAtTheRightPlace) {
  BITMAP *arrow = vxtest::SolidBitmap(8, 12, 255, 0, 0);
  BITMAP *vert = vxtest::SolidBitmap(9, 15, 0, 255, 0);
  BITMAP *horiz = vxtest::SolidBitmap(15, 9, 0, 0, 255);
  BITMAP *move = vxtest::SolidBitmap(11, 11, 255, 255, 255);
  ASSERT_TRUE(vxtest::MakeDatafile("vuri.dat", {{"_bmp_mouse", arrow}, {"vert", vert}, {"horiz", horiz}, {"move", move}}));
  // The bitmaps are already saved into vuri.dat, so the originals can be freed before VX_Init
  // reads them back.
  for (BITMAP *b : {arrow, vert, horiz, move}) destroy_bitmap(b);
  ASSERT_EQ(1, VX_Init(30));
  EXPECT_EQ(0, vxtest::LogRecords());

  mouse_x = 200;
  mouse_y = 150;
  struct Case { signed char kind; int x, y, colour; };
  // Centred kinds subtract half of each side, rounded down. For vert, 9 / 2 = 4 and 15 / 2 = 7
  // give a top-left of (196, 143), which is the transparent magenta corner, so the check reads one
  // row lower at (196, 144).
  const Case cases[] = {
      {POINTER_ARROW, 201, 151, Rgb(255, 0, 0)},
      {POINTER_ARROW, 200, 150, 0},             // the magenta corner is transparent
      {7, 207, 161, Rgb(255, 0, 0)},            // unknown kinds draw the arrow
      {-9, 201, 151, Rgb(255, 0, 0)},
      {POINTER_VERT, 200 - 4, 150 - 6, Rgb(0, 255, 0)},  // centred: 9 / 2 and 15 / 2
      {POINTER_VERT, 200 - 5, 150, 0},
      {POINTER_HORIZ, 200 + 7, 150 + 4, Rgb(0, 0, 255)},
      {POINTER_HORIZ, 200 + 8, 150, 0},
      {POINTER_MOVE, 200 - 4, 150 - 4, Rgb(255, 255, 255)},
      {POINTER_NONE, 201, 151, 0},
      {POINTER_SPRITE, 201, 151, 0},            // no sprite: nothing
  };
  for (const Case &c : cases) EXPECT_EQ(c.colour, PresentAndRead(c.kind, nullptr, c.x, c.y)) << int(c.kind);

  // Sprite kinds are translucent: white over black at alpha 115 gives 115.
  BITMAP *sprite = create_bitmap(10, 6);
  clear_to_color(sprite, Rgb(255, 255, 255));
  // Plain sprites go top-left at the mouse, so column 199 is outside them.
  EXPECT_EQ(Rgb(115, 115, 115), PresentAndRead(POINTER_SPRITE, sprite, 200, 150));
  EXPECT_EQ(0, PresentAndRead(POINTER_SPRITE, sprite, 199, 150));
  // Centred sprites are offset by 10 / 2 and 6 / 2, which gives a top-left of (195, 147).
  EXPECT_EQ(Rgb(115, 115, 115), PresentAndRead(POINTER_SPRITE_CENTRED, sprite, 195, 147));
  EXPECT_EQ(0, PresentAndRead(POINTER_SPRITE_CENTRED, sprite, 194, 147));
  destroy_bitmap(sprite);

  // The frame reaches the screen.
  clear_to_color(VX_DoubleBuffer, Rgb(10, 20, 30));
  // VX_Present copies the double buffer to the screen; the pointer kind here draws nothing over
  // it.
  VX_Present(POINTER_NONE, nullptr);
  EXPECT_EQ(Rgb(10, 20, 30), getpixel(screen, 5, 5));

  VX_Shutdown();
  EXPECT_TRUE(vxtest::Messages().empty());
}

TEST_F(Core, ResourcesComeFromTheLocalFileFirstAndAreReadAnewEachTime) {
  BITMAP *local_vert = vxtest::SolidBitmap(4, 4, 10, 200, 10);
  BITMAP *main_vert = vxtest::SolidBitmap(5, 5, 200, 10, 10);
  BITMAP *main_horiz = vxtest::SolidBitmap(6, 6, 10, 10, 200);
  ASSERT_TRUE(vxtest::MakeDatafile("vxlocal.dat", {{"vert", local_vert}}));
  ASSERT_TRUE(vxtest::MakeDatafile("vuri.dat", {{"vert", main_vert}, {"horiz", main_horiz}}));
  for (BITMAP *b : {local_vert, main_vert, main_horiz}) destroy_bitmap(b);

  // VX_GetResource hands back a bitmap that the caller must destroy. A missing resource shows as
  // width -1.
  auto width_of = [](const char *name) {
    BITMAP *b = VX_GetResource(name);
    const int w = b ? b->w : -1;
    if (b) destroy_bitmap(b);
    return w;
  };
  EXPECT_EQ(4, width_of("vert"));
  EXPECT_EQ(6, width_of("horiz"));
  EXPECT_EQ(6, width_of("HORIZ"));  // names match as the datafile loader matches them
  EXPECT_EQ(-1, width_of("move"));
  // Deleting the local file makes the next lookup fall through to vuri.dat.
  std::remove("vxlocal.dat");
  EXPECT_EQ(5, width_of("vert"));  // nothing cached

  // An object of another kind under the name is no bitmap: the main file is asked instead.
  ASSERT_TRUE(vxtest::MakeDatafile("vxlocal.dat", {{"vert", nullptr}, {"move", nullptr}}));
  EXPECT_EQ(5, width_of("vert"));
  EXPECT_EQ(-1, width_of("move"));
}

TEST_F(Core, GlyphsAreScaledTo18AndMissingOnesAreTransparentWithOneRecord) {
  BITMAP *small = vxtest::SolidBitmap(5, 7, 0, 0, 250);
  ASSERT_TRUE(vxtest::MakeDatafile("vuri.dat", {{"player", small}}));
  destroy_bitmap(small);
  ASSERT_EQ(1, VX_Init(30));  // four pointer records
  // Four records already exist here, one for each pointer entry missing from vuri.dat.
  const int before = vxtest::LogRecords();

  BITMAP *glyph = VX_LoadGlyph("player");
  ASSERT_NE(nullptr, glyph);
  EXPECT_EQ(18, glyph->w);
  EXPECT_EQ(18, glyph->h);
  // A 5 by 7 source is stretched to 18 by 18, so the far corner keeps the fill colour.
  EXPECT_EQ(Rgb(0, 0, 250), getpixel(glyph, 17, 17));
  EXPECT_EQ(VX_ColMask, getpixel(glyph, 0, 0));  // the stretched magenta corner
  destroy_bitmap(glyph);
  EXPECT_EQ(before, vxtest::LogRecords());

  BITMAP *missing = VX_LoadGlyph("nosuchglyph");
  ASSERT_NE(nullptr, missing);
  for (int y = 0; y < 18; y++)
    for (int x = 0; x < 18; x++) ASSERT_EQ(VX_ColMask, getpixel(missing, x, y));
  destroy_bitmap(missing);
  // A missing glyph adds exactly one record, and the caller still gets a fully transparent 18 by
  // 18 bitmap.
  EXPECT_EQ(before + 1, vxtest::LogRecords());
  EXPECT_NE(std::string::npos,
            vxtest::ReadFile("vxuierr.log").find(">VX_LoadGlyph: Unable to load datafile bitmap entry: \"nosuchglyph\".\n\n"));
}

TEST_F(Core, AnUnwritableLogShowsEachMessageAndNoShutdownBox) {
  // Resets the error count, so the expectation of zero below only reflects this test.
  vx_reset_error_flag();
  // A directory under the log's name makes opening it for appending fail. Each message then goes
  // to a message box instead.
  ASSERT_EQ(0, mkdir("vxuierr.log", 0755));  // a folder cannot be opened for appending
  VX_LogError("first %d", 1);
  VX_LogError("second %s", "two");
  rmdir("vxuierr.log");
  ASSERT_EQ(2u, vxtest::Messages().size());
  EXPECT_EQ("VX_LogError: VURI was unable to write the following error to the log file (the log file could "
            "not be opened):\nfirst 1",
            vxtest::Messages()[0]);
  // Nothing reached the file, so nothing counts as logged, and shutdown would show no summary box.
  EXPECT_EQ(0, VX_ErrorsLogged());
}

TEST_F(Core, LogMessagesKeepPercentSignsOfTheirArguments) {
  // The argument holds a percent sign. The log must contain it as written, not read as a format
  // directive.
  VX_LogError("VX_Test: \"%s\"", "100% sure");
  EXPECT_EQ(1, VX_ErrorsLogged());
  const std::string log = vxtest::ReadFile("vxuierr.log");
  EXPECT_NE(std::string::npos, log.find(">VX_Test: \"100% sure\"\n\n"));
  // A record starts with 24 characters of ctime text and a newline, which puts '>' at index 25.
  EXPECT_EQ(25u, log.find('>'));  // 24 characters of ctime and its newline
}

TEST(TimerPhase, BlinksHalfOfEachSecondAtRate30) {
  vx_set_tick_rate(30);
  for (int count = 0; count < 30; count++) {
    vx_set_tick_count(static_cast<unsigned char>(count));
    // The expectations fit phase = (count mod rate) * n / rate. For example, count 20 gives 20 * 2
    // / 30 = 1, and count 10 with n 10 gives 10 * 10 / 30 = 3.
    EXPECT_EQ(count < 15 ? 0 : 1, VX_TimerPhase(2)) << count;
  }
  vx_set_tick_count(255);  // 255 mod 30 = 15
  EXPECT_EQ(1, VX_TimerPhase(2));
  vx_set_tick_count(10);
  EXPECT_EQ(3, VX_TimerPhase(10));
  // A rate that is no positive signed byte would divide by zero: no phase at all.
  for (int rate : {0, -5, 200}) {
    vx_set_tick_rate(rate);
    EXPECT_EQ(0, VX_TimerPhase(2)) << rate;
  }
  // Restores the rate that the other tests expect.
  vx_set_tick_rate(30);
}

TEST_F(Core, ATimerRateOfZeroIsLoggedNotInstalled) {
  VX_StartTimer(0);  // BPS_TO_TIMER(0) would divide by zero
  EXPECT_NE(std::string::npos, vxtest::ReadFile("vxuierr.log").find(">VX_StartTimer: Unable to install timer interrupt\n\n"));
  // No timer was installed, so the phase stays 0.
  EXPECT_EQ(0, VX_TimerPhase(2));
  VX_StopTimer();
}

TEST_F(Core, TheTickTimerRunsAndInitClearsTheFocusTable) {
  VX_FocusSlots[7] = 1;
  VX_CurrentFocus = 7;
  ASSERT_EQ(1, VX_Init(30));
  // VX_Init zeroes both the slot table and the current focus.
  EXPECT_EQ(0, VX_FocusSlots[7]);
  EXPECT_EQ(0, VX_CurrentFocus);
  EXPECT_EQ(0, vx_tick_count());
  // Waits up to about a second for the first tick, because the timer runs asynchronously.
  for (int i = 0; i < 100 && vx_tick_count() == 0; i++) rest(10);
  EXPECT_GT(vx_tick_count(), 0);
}

TEST_F(Core, DimScreenDarkensWhatIsOnTheScreen) {
  ASSERT_EQ(1, VX_Init(30));
  clear_to_color(screen, Rgb(255, 255, 255));
  VX_DimScreen();
  // 47 blended over 255 with alpha 115: 255 + (47 - 255) * 115 / 256, as Allegro's blender rounds.
  const int dimmed = getr(getpixel(screen, 10, 10));
  // For example, 208 * 115 / 255 = 93, so the expected red is 255 - 93 = 162, with 1 of tolerance
  // for rounding.
  EXPECT_NEAR(255 - (208 * 115) / 255, dimmed, 1);
}

TEST(FixMaskColour, TurnsMagentaIntoColourZeroIn8BitBitmapsOnly) {
  PALETTE pal;
  // Every entry is a shade of red except index 9. Index 0, the colour that magenta pixels become,
  // is black.
  for (int i = 0; i < 256; i++) pal[i] = RGB{static_cast<unsigned char>(i / 4), 0, 0, 0};
  pal[9] = RGB{63, 0, 63, 0};  // magenta
  set_palette(pal);
  BITMAP *b8 = create_bitmap_ex(8, 3, 1);
  putpixel(b8, 0, 0, 9);
  putpixel(b8, 1, 0, 5);
  putpixel(b8, 2, 0, 9);
  // Pixels whose palette entry is magenta become index 0, and the other index is left alone.
  VX_FixMaskColour(b8);
  EXPECT_EQ(0, getpixel(b8, 0, 0));
  EXPECT_EQ(5, getpixel(b8, 1, 0));
  EXPECT_EQ(0, getpixel(b8, 2, 0));
  destroy_bitmap(b8);

  BITMAP *b32 = create_bitmap_ex(32, 1, 1);
  putpixel(b32, 0, 0, makecol32(255, 0, 255));
  // A 32-bit magenta pixel comes back unchanged.
  VX_FixMaskColour(b32);
  EXPECT_EQ(makecol32(255, 0, 255), getpixel(b32, 0, 0));
  destroy_bitmap(b32);
}

}  // namespace
