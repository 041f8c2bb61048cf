// Golden image tests: every gallery page and every game screen drawn into a memory screen with
// the pointer, the tick counter, the random numbers and the racers fixed, and compared pixel for
// pixel with the pictures kept in tests/golden/images. ZIB_GOLDEN_UPDATE=1 rewrites those
// pictures instead (make golden-update).
#include "memory_screen.h"
#include "picture.h"

#include "game/field.h"
#include "game/game.h"
#include "game/match.h"
#include "game/menu.h"
#include "game/racer.h"
#include "gui/timer_internal.h"
#include "gui/vx.h"
#include "music/music.h"
#include "tools/vxgallery/gallery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kW = 800, kH = 600;
constexpr int kTickCount = 20;  // the blinking cursor's visible half
// Where the pointer rests: over no widget of any page or screen.
constexpr int kPointerX = 620, kPointerY = 520;

void ParkPointer() {
  mouse_x = kPointerX;
  mouse_y = kPointerY;
  mouse_b = 0;
}

void ReleaseKeys() {
  for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
  clear_keybuf();
}

// The toolkit with its tick frozen, so that a blinking cursor is always caught in the same phase.
bool StartToolkit() {
  if (!VX_Init(GAME_TICK_RATE)) return false;
  VX_StopTimer();
  vx_set_tick_rate(GAME_TICK_RATE);
  vx_set_tick_count(kTickCount);
  ParkPointer();
  ReleaseKeys();
  return true;
}

void ExpectGolden(BITMAP *frame, const std::string &name) {
  ASSERT_NE(frame, nullptr) << name << ": no frame was captured";
  const golden::Picture actual = golden::FromBitmap(frame);
  const std::string path = std::string(ZIB_GOLDEN_DIR) + "/" + name + ".png";
  golden::Picture expected;
  const bool have = golden::ReadPng(path, &expected);

  const char *update = std::getenv("ZIB_GOLDEN_UPDATE");
  if (update && *update && std::strcmp(update, "0") != 0) {
    if (have && golden::Compare(expected, actual).count == 0 && expected.w == actual.w && expected.h == actual.h)
      return;
    ASSERT_TRUE(golden::WritePng(path, actual)) << "cannot write " << path;
    std::printf("golden: wrote %s\n", path.c_str());
    return;
  }

  ASSERT_TRUE(have) << "no golden picture " << path << " (make golden-update writes it)";
  const golden::Difference d = golden::Compare(expected, actual);
  if (!d.size_differs && d.count == 0) return;

  const std::string out = ZIB_GOLDEN_OUT;
  mkdir(out.c_str(), 0777);
  const std::string actual_path = out + "/" + name + ".actual.png";
  const std::string diff_path = out + "/" + name + ".diff.png";
  golden::WritePng(actual_path, actual);
  if (d.size_differs) {
    ADD_FAILURE() << name << ": the picture is " << actual.w << " x " << actual.h << ", the golden one "
                  << expected.w << " x " << expected.h << "; actual picture in " << actual_path;
    return;
  }
  golden::WritePng(diff_path, golden::DiffImage(expected, actual));
  const std::uint8_t *e = expected.At(d.first_x, d.first_y), *a = actual.At(d.first_x, d.first_y);
  ADD_FAILURE() << name << ": " << d.count << " pixel(s) differ; the first at (" << d.first_x << ", " << d.first_y
                << ") is " << int(a[0]) << "," << int(a[1]) << "," << int(a[2]) << " instead of " << int(e[0]) << ","
                << int(e[1]) << "," << int(e[2]) << "\n  actual: " << actual_path << "\n  diff:   " << diff_path;
}

void ExpectScreenGolden(const std::string &name) { ExpectGolden(screen, name); }

void ExpectCaptureGolden(const std::string &name) {
  BITMAP *frame = golden::TakeCapture();
  ExpectGolden(frame, name);
  if (frame) destroy_bitmap(frame);
}

std::string Slug(const char *name) {
  std::string s;
  for (const char *c = name; *c; c++) s += *c == ' ' ? '-' : static_cast<char>(std::tolower(*c));
  return s;
}

class AllegroEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The X system driver only for its timer; nothing is drawn to a window.
    ASSERT_EQ(0, install_allegro(SYSTEM_AUTODETECT, &errno, atexit)) << "needs an X display";
    ASSERT_EQ(0, install_timer());
    music_register_type();  // the music entries of "zib.dat"
  }
  void TearDown() override { allegro_exit(); }
};
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new AllegroEnvironment);

// ---- the gallery ----------------------------------------------------------------------------

class GalleryGolden : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(golden::OpenMemoryScreen(32, kW, kH));
    ASSERT_TRUE(StartToolkit());
  }
  static void TearDownTestSuite() {
    VX_Shutdown();
    golden::CloseMemoryScreen();
  }
  void SetUp() override {
    ParkPointer();
    ReleaseKeys();
    std::memset(VX_FocusSlots, 0, sizeof VX_FocusSlots);
    VX_CurrentFocus = 0;
  }

  // Enough frames for every gliding edit field to reach its cursor.
  static constexpr int kSettleFrames = 100;

  void ShowPage(Gallery *g, int page) {
    ASSERT_TRUE(OpenGallery(g, page));
    for (int i = 0; i < kSettleFrames; i++) {
      ASSERT_EQ(GALLERY_STAY, DrawGalleryFrame(g));
      vsync();
      VX_Present(POINTER_ARROW, nullptr);
    }
  }
};

TEST_F(GalleryGolden, EveryPageLooksAsKept) {
  for (int page = 0; page < GalleryPageCount; page++) {
    SCOPED_TRACE(GalleryPages[page].name);
    SetUp();
    Gallery g;
    ShowPage(&g, page);
    ExpectScreenGolden("gallery-" + Slug(GalleryPages[page].name));
    CloseGallery(&g);
  }
}

TEST_F(GalleryGolden, ModalDialogsLookAsKept) {
  const int dialogs_page = 5;
  ASSERT_STREQ("Dialogs", GalleryPages[dialogs_page].name);
  Gallery g;
  ShowPage(&g, dialogs_page);

  golden::ArmDialogScript(2, KEY_ENTER);
  GalleryMessageBox();
  ExpectCaptureGolden("gallery-dialog-message");

  // Between two dialogs the program shows a frame of its page again, which the next one dims.
  auto show_frame = [&g] {
    DrawGalleryFrame(&g);
    vsync();
    VX_Present(POINTER_ARROW, nullptr);
  };
  show_frame();
  golden::ArmDialogScript(2, KEY_ENTER);
  EXPECT_EQ(1, GalleryYesNo());
  ExpectCaptureGolden("gallery-dialog-yesno");

  char name[25] = "";
  show_frame();
  golden::ArmDialogScript(2, KEY_ENTER);
  EXPECT_EQ(1, GalleryInputText(name, 24));
  ExpectCaptureGolden("gallery-dialog-input");
  CloseGallery(&g);
}

// ---- the game's screens ----------------------------------------------------------------------

class GameGolden : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    depth_ = GetParam();
    ASSERT_TRUE(golden::OpenMemoryScreen(depth_, kW, kH));
    char problem[512];
    ASSERT_EQ(1, LoadRaceData(GAME_DATA_FILE, problem, sizeof problem)) << problem;
    ASSERT_TRUE(StartToolkit());
    // The game never seeds rand: its first field is the one of the default seed.
    std::srand(1);
    ASSERT_EQ(1, OpenPlayField());
    MatchCalls = DefaultMatchCalls;
  }
  void TearDown() override {
    ReleaseKeys();
    ReleaseTitleScreen();
    DestroyPlayField();
    VX_Shutdown();
    UnloadGameData();
    golden::CloseMemoryScreen();
  }

  std::string Name(const char *what) const { return std::string(what) + "-" + std::to_string(depth_); }

  // One presented frame of the main menu, as RunMainMenu builds it, with item `selected` lit.
  static void ShowMenu(int selected) {
    Menu menu;
    CreateMainMenu(&menu);
    menu.selected = selected;
    MenuAnim = MenuAnimation{128, 1, 10, 1, kPointerX, kPointerY};  // the start values; the pointer rests
    ParkPointer();
    EXPECT_EQ(0, DrawMenu(&menu, static_cast<BITMAP *>(GameData[DATA_MENU_BACKGROUND].dat)));
    vsync();
    VX_Present(POINTER_ARROW, nullptr);
    DestroyMenu(&menu);
  }

  // A single-player match some frames in, with scores on the board.
  static void PlayMatch(MatchState *m, int frames) {
    std::snprintf(Racer1.name, sizeof Racer1.name, "%s", "Player");
    std::snprintf(Racer2.name, sizeof Racer2.name, "%s", "Computer");
    Racer1.computer = 0;
    Racer2.computer = 1;
    StartMatch(m);
    Racer1.score = 7;
    Racer2.score = 12;
    for (int i = 0; i < frames; i++) ASSERT_EQ(0, RunMatchFrame(m));
  }

  int depth_ = 32;
};

TEST_P(GameGolden, MenuWithFirstItemLit) {
  ShowMenu(0);
  ExpectScreenGolden(Name("menu-0"));
}

TEST_P(GameGolden, MatchFrame) {
  MatchState m;
  PlayMatch(&m, 40);
  ExpectScreenGolden(Name("match"));
}

INSTANTIATE_TEST_SUITE_P(Depths, GameGolden, ::testing::Values(8, 16, 32),
                         [](const ::testing::TestParamInfo<int> &info) { return std::to_string(info.param) + "bit"; });

// The screens below are checked at 32 bits only.
class GameGolden32 : public GameGolden {};

TEST_P(GameGolden32, MenuWithEachOtherItemLit) {
  for (int item = 1; item < 4; item++) {
    SCOPED_TRACE(item);
    ShowMenu(item);
    ExpectScreenGolden(Name(("menu-" + std::to_string(item)).c_str()));
  }
}

TEST_P(GameGolden32, NameDialogOfTheHumanRacer) {
  ShowMenu(0);
  golden::ArmDialogScript(2, KEY_ENTER);
  SetupRacer(&Racer1, "Player", 0);
  ExpectCaptureGolden(Name("name-dialog"));
  EXPECT_STREQ("Player", Racer1.name);  // confirmed empty: the default name
}

TEST_P(GameGolden32, EscQuestionOverTheMatch) {
  MatchState m;
  PlayMatch(&m, 40);
  key[KEY_ESC] = 1;
  golden::ArmDialogScript(3, KEY_ESC);  // the match's own vsync, then the question's first frame
  EXPECT_EQ(0, RunMatchFrame(&m));      // answered No: the match goes on
  ExpectCaptureGolden(Name("esc-question"));
}

TEST_P(GameGolden32, WinnerBox) {
  MatchState m;
  PlayMatch(&m, 40);
  Racer1.score = POINTS_TO_WIN;
  golden::ArmDialogScript(2, KEY_ENTER);
  EXPECT_EQ(1, RunMatchFrame(&m));
  ExpectCaptureGolden(Name("winner-box"));
}

TEST_P(GameGolden32, HelpViewerFirstPage) {
  ShowMenu(2);
  golden::ArmDialogScript(2, KEY_ENTER);
  VX_ViewDocument(GAME_HELP_FILE, 1, "%s v%s Documentation", GAME_TITLE, GAME_VERSION);
  ExpectCaptureGolden(Name("help-viewer"));
}

INSTANTIATE_TEST_SUITE_P(Depth, GameGolden32, ::testing::Values(32),
                         [](const ::testing::TestParamInfo<int> &info) { return std::to_string(info.param) + "bit"; });

}  // namespace
