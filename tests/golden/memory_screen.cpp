/*
 * Replaces Allegro's screen with a memory bitmap and a hand-built GFX_DRIVER, so drawing and
 * presenting work with no window. The driver's vsync hook runs a small script kept in one
 * file-level state. The order of calls is OpenMemoryScreen, then ArmDialogScript before the loop
 * under test, then TakeCapture once it returns. A captured bitmap belongs to the script until
 * TakeCapture hands it to the caller.
 */
#include "memory_screen.h"

#include <cstdio>
#include <cstdlib>

namespace golden {

namespace {

// Must outlive every use of gfx_driver, which points at it after OpenMemoryScreen.
GFX_DRIVER memory_driver;

struct Script {
  bool armed = false;
  int vsyncs = 0;
  int capture_at = 0;
  int answer_key = 0;
  BITMAP *captured = nullptr;
} script;

// Number of vsyncs after the capture frame that a loop may take to end before the program is
// aborted.
constexpr int kPatience = 400;

void NoPalette(const RGB *, int, int, int) {}

void ScriptedVsync() {
  if (!script.armed) return;
  // Counts only while armed, so vsyncs before ArmDialogScript never bring the capture frame
  // closer.
  const int n = ++script.vsyncs;
  if (n < script.capture_at) return;
  if (n == script.capture_at) {
    script.captured = create_bitmap(screen->w, screen->h);
    // A failed create_bitmap leaves captured null, and TakeCapture then returns null.
    if (script.captured) blit(screen, script.captured, 0, 0, 0, 0, screen->w, screen->h);
  }
  // Up, up, down, up: a shortcut counts a press only after it has seen the key up first.
  key[script.answer_key] = (n - script.capture_at) % 4 == 2;
  // For example, with capture_at 5 the program aborts at vsync 406.
  if (n > script.capture_at + kPatience) {
    std::fprintf(stderr, "golden: a modal loop did not end after %d frames of its answer key\n", kPatience);
    std::abort();
  }
}

}  // namespace

bool OpenMemoryScreen(int depth, int w, int h) {
  // The shifts are set before set_color_depth and before any colour is made. With them,
  // makecol32(255, 0, 0) is 0xFF0000.
  _rgb_r_shift_32 = 16;
  _rgb_g_shift_32 = 8;
  _rgb_b_shift_32 = 0;
  _rgb_a_shift_32 = 24;
  _rgb_r_shift_16 = 11;
  _rgb_g_shift_16 = 5;
  _rgb_b_shift_16 = 0;
  set_color_depth(depth);
  // Zeroing first leaves every driver hook that is not set below null.
  memory_driver = GFX_DRIVER{};
  memory_driver.name = memory_driver.desc = memory_driver.ascii_name = "memory screen";
  memory_driver.vsync = ScriptedVsync;
  memory_driver.set_palette = NoPalette;
  memory_driver.w = w;
  memory_driver.h = h;
  memory_driver.linear = 1;
  memory_driver.windowed = 1;
  // Created after set_color_depth, so the screen takes the requested depth.
  screen = create_bitmap(w, h);
  if (!screen) return false;
  // Installed only once the screen exists, so a failed open leaves gfx_driver untouched.
  gfx_driver = &memory_driver;
  set_palette(default_palette);
  clear_to_color(screen, 0);
  return true;
}

void CloseMemoryScreen() {
  if (screen) destroy_bitmap(screen);
  screen = nullptr;
  gfx_driver = nullptr;
}

void ArmDialogScript(int capture_at, int answer_key) {
  // Frees a capture left over from an earlier script that was never taken.
  if (script.captured) destroy_bitmap(script.captured);
  script = Script{};
  script.armed = true;
  script.capture_at = capture_at;
  script.answer_key = answer_key;
}

BITMAP *TakeCapture() {
  BITMAP *b = script.captured;
  // Releases the answer key, which may have been held down on the last scripted frame. A key index
  // of 0 means no script was armed.
  if (script.answer_key) key[script.answer_key] = 0;
  // Disarms the script. From here the returned bitmap is the caller's to destroy.
  script = Script{};
  return b;
}

}  // namespace golden
