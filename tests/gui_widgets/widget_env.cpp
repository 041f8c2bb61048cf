/*
 * Starts Allegro once for the whole test run with a timer, the keyboard, a 32-bit 640 x 480 window
 * and the toolkit at 30, and sends Allegro messages into a list instead of a box. Each widget test
 * then resets the frame, hints, keys, pointer and focus before and after it runs.
 */
#include "widget_env.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace wt {

std::vector<std::string> &Messages() {
  static std::vector<std::string> messages;
  return messages;
}

namespace {

void CaptureMessage(const char *text) { Messages().push_back(text); }

class WindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(0, install_allegro(SYSTEM_AUTODETECT, &errno, atexit)) << "needs an X display";
    ASSERT_EQ(0, install_timer());
    ASSERT_EQ(0, install_keyboard());
    set_color_depth(32);
    ASSERT_EQ(0, set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0)) << allegro_error;
    // This is set after the graphics mode is chosen, so every later message goes into Messages().
    system_driver->message = CaptureMessage;
    ASSERT_EQ(1, VX_Init(30));
  }
  void TearDown() override {
    VX_Shutdown();
    allegro_exit();
  }
};

// Registering the environment during static initialization makes gtest run SetUp before the first
// test and TearDown after the last one.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

}  // namespace

std::string ReadLog() {
  std::ifstream in("vxuierr.log");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WidgetTest::SetUp() {
  clear_to_color(VX_DoubleBuffer, 0);
  VX_ClearHints();
  clear_keybuf();
  // Allegro declares key volatile, hence the cast. Zeroing it makes every key read as up.
  std::memset(const_cast<char *>(key), 0, KEY_MAX);
  Pointer(630, 470);
  std::memset(VX_FocusSlots, 0, sizeof VX_FocusSlots);
  VX_CurrentFocus = 0;
}

void WidgetTest::TearDown() {
  VX_ClearHints();
  Pointer(630, 470);
}

}  // namespace wt
