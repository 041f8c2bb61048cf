// Widget tests run in a real 640 x 480 window (the test runner provides an X display) with the
// toolkit started, the keyboard installed and no mouse driver, so a test sets the pointer itself.
#ifndef TESTS_GUI_WIDGETS_ENV_H
#define TESTS_GUI_WIDGETS_ENV_H

#include "gui/vx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace wt {

// What allegro_message would have shown; tests never open a blocking box.
std::vector<std::string> &Messages();

// The pointer as Allegro reports it; writable because no mouse driver is installed.
inline void Pointer(int x, int y, int buttons = 0) {
  mouse_x = x;
  mouse_y = y;
  mouse_b = buttons;
}

inline int Pixel(int x, int y) { return getpixel(VX_DoubleBuffer, x, y); }
inline int Rgb(int r, int g, int b) { return makecol(r, g, b); }

// The texts of the hints queued so far, in order.
inline std::vector<std::string> HintTexts() {
  std::vector<std::string> texts;
  for (int i = 0; i < VX_HintCount; i++) texts.push_back(VX_Hints[i].text);
  return texts;
}

// Pixels of (x, y) ... that differ from the text drawn the plain way in fg over bg, from the
// glyphs' row first_row down (a list row's text starts one pixel above its background).
inline int TextDiff(int x, int y, const char *text, int fg, int bg, int first_row = 0) {
  BITMAP *ref = create_bitmap(text_length(font, text), text_height(font));
  clear_to_color(ref, bg);
  textout_ex(ref, font, text, 0, 0, fg, -1);
  int differing = 0;
  for (int j = first_row; j < ref->h; j++)
    for (int i = 0; i < ref->w; i++) differing += getpixel(ref, i, j) != Pixel(x + i, y + j);
  destroy_bitmap(ref);
  return differing;
}

std::string ReadLog();
inline void RemoveLog() { std::remove("vxuierr.log"); }

// Every test starts from a cleared frame, no hints, no keys down and the pointer parked away.
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace wt

#endif
