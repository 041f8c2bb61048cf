// A real 800x600 window with the toolkit started, a play field and plain sprites, so that the
// game's logic runs as it does in the program, without a datafile and without a person.
#ifndef TESTS_GAME_ENV_H
#define TESTS_GAME_ENV_H

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/field.h"
#include "game/game.h"
#include "game/match.h"
#include "game/racer.h"
#include "gui/vx.h"

namespace gametest {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
// kRacerH is also handed to CreatePlayField as the racer height, so the strip height and the play
// field's height follow from it.
constexpr int kRacerW = 32;
constexpr int kRacerH = 24;
constexpr int kTargetSize = 20;

// Local static, so the list exists before the environment installs CaptureMessage; it collects
// every toolkit message for the whole run and nothing here clears it.
inline std::vector<std::string> &Messages() {
  static std::vector<std::string> messages;
  return messages;
}
inline void CaptureMessage(const char *text) { Messages().push_back(text); }

// Every pixel gets one colour, so unless that colour is the mask colour the whole w x h box is
// solid; the caller destroys the bitmap.
inline BITMAP *SolidSprite(int w, int h, int r, int g, int b) {
  BITMAP *bmp = create_bitmap(w, h);
  clear_to_color(bmp, makecol(r, g, b));
  return bmp;
}

// Set up once for the whole test binary. The order matters: the colour depth is set before the
// graphics mode, and the mode and VX_Init come before the sprites are created, so the sprites
// match the screen's depth.
class GameEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(0, install_allegro(SYSTEM_AUTODETECT, &errno, atexit)) << "needs an X display";
    ASSERT_EQ(0, install_timer());
    set_color_depth(32);
    ASSERT_EQ(0, set_gfx_mode(GFX_AUTODETECT_WINDOWED, kScreenW, kScreenH, 0, 0)) << allegro_error;
    system_driver->message = CaptureMessage;
    ASSERT_EQ(1, VX_Init(30));
    // The global and the racer's field share one bitmap; TearDown frees it once, through the
    // global.
    Racer1Sprite = Racer1.sprite = SolidSprite(kRacerW, kRacerH, 200, 0, 0);
    Racer2Sprite = Racer2.sprite = SolidSprite(kRacerW, kRacerH, 0, 0, 200);
    TargetSprite = SolidSprite(kTargetSize, kTargetSize, 250, 250, 0);
    // The strip height comes from the taller of the racer sprite and the font.
    ASSERT_EQ(1, CreatePlayField(VX_DoubleBuffer, kRacerH, text_height(font)));
  }
  void TearDown() override {
    DestroyPlayField();
    destroy_bitmap(Racer1Sprite);
    destroy_bitmap(Racer2Sprite);
    destroy_bitmap(TargetSprite);
    VX_Shutdown();
    allegro_exit();
  }
};

// Resets every key and both racers to a known, stationary state between tests.
class GameTest : public ::testing::Test {
 protected:
  // Clears every key and puts back the hooks tests replace, so no held key or recording hook leaks
  // into the next test; TearDown repeats this for tests that run after.
  void SetUp() override {
    for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
    MatchCalls = DefaultMatchCalls;
    RacerNameInput = VX_InputText;
    ResetRacer(&Racer1, "Player", 0);
    ResetRacer(&Racer2, "Computer", 0);
    TargetX = TargetY = 0;
  }
  void TearDown() override {
    for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
    MatchCalls = DefaultMatchCalls;
    RacerNameInput = VX_InputText;
  }
  // Every racer starts at (300, 200), stopped, facing angle 0, on the arrow keys; snprintf cuts a
  // name that is too long to fit the buffer.
  static void ResetRacer(Racer *r, const char *name, int computer) {
    snprintf(r->name, sizeof r->name, "%s", name);
    r->score = 0;
    r->computer = computer;
    r->x = 300;
    r->y = 200;
    r->speed = 0;
    r->angle = 0;
    r->desired_angle = 0;
    r->key_accelerate = KEY_UP;
    r->key_brake = KEY_DOWN;
    r->key_left = KEY_LEFT;
    r->key_right = KEY_RIGHT;
  }
};

inline int Pixel(BITMAP *bmp, int x, int y) { return getpixel(bmp, x, y); }

}  // namespace gametest

#endif
