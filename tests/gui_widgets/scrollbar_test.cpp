// Scroll bars: where the thumb is drawn, how the pointer maps to a value, and the hint.
#include "widget_env.h"

#include <string>
#include <vector>

namespace {

using wt::Pixel;
using wt::Pointer;
using wt::Rgb;

class ScrollBarTest : public wt::WidgetTest {};

// The thumb's extent along a vertical bar at x = 50, read back from the picture.
std::pair<int, int> ThumbSpan(int top, int length) {
  int first = -1, last = -1;
  for (int y = top; y <= top + length; y++) {
    const int c = Pixel(55, y);
    if (c == Rgb(3, 3, 255) || c == Rgb(83, 83, 255) || c == Rgb(3, 3, 131)) {
      if (first < 0) first = y;
      last = y;
    }
  }
  return {first, last};
}

TEST_F(ScrollBarTest, ThumbSitsAtValueOverMaximumOfTheFreeLength) {
  int value = 25;
  VX_ScrollBar b;
  VX_CreateScrollBar(&b, nullptr, 50, 100, 10, 100, 0, 50, 1, 20, &value, -1);
  VX_DoScrollBar(VX_DoubleBuffer, &b);
  EXPECT_EQ(std::make_pair(140, 160), ThumbSpan(100, 100));
  EXPECT_EQ(Rgb(131, 131, 131), Pixel(55, 139));
  EXPECT_EQ(Rgb(131, 131, 131), Pixel(55, 161));
  EXPECT_EQ(Rgb(179, 179, 179), Pixel(50, 100));  // trough light edge
  VX_DestroyScrollBar(&b);
}

TEST_F(ScrollBarTest, ThumbLengthFromPageSizeGivenSizeOrDefaults) {
  struct {
    int maximum, thumb, page, want_thumb;
  } cases[] = {
      {99, -1, 10, 20},  // 10 of 100 values on a 200-pixel bar
      {99, -1, 1, 10},   // 2 pixels would be too small
      {99, 30, -1, 30},
      {99, 200, -1, 16}, // as long as the bar: the default
      {99, 500, 10, 16},
      {99, -1, -1, 10},  // -1 thumb and no page: at least 10
  };
  for (const auto &c : cases) {
    clear_to_color(VX_DoubleBuffer, 0);
    int value = 0;
    VX_ScrollBar b;
    VX_CreateScrollBar(&b, nullptr, 50, 100, 10, 200, 0, c.maximum, 1, c.thumb, &value, c.page);
    VX_DoScrollBar(VX_DoubleBuffer, &b);
    EXPECT_EQ(std::make_pair(100, 100 + c.want_thumb), ThumbSpan(100, 200)) << c.thumb << " " << c.page;
    VX_DestroyScrollBar(&b);
  }
}

TEST_F(ScrollBarTest, HoldingTheButtonMovesTheThumbCentreToThePointer) {
  struct {
    int along;  // pointer offset from the bar's start
    int want;
  } cases[] = {
      {0, 0},     // above the thumb's half: negative percentage, clamped to the minimum
      {10, 0},    {30, 12}, {50, 25}, {89, 49}, {90, 50},
      {100, 50},  // the far end: clamped to the maximum
  };
  for (int vertical : {1, 0}) {
    for (const auto &c : cases) {
      int value = 7;
      VX_ScrollBar b;
      VX_CreateScrollBar(&b, nullptr, 50, 100, vertical ? 10 : 100, vertical ? 100 : 10, 0, 50, vertical, 20,
                         &value, -1);
      if (vertical)
        Pointer(55, 100 + c.along, 1);
      else
        Pointer(50 + c.along, 105, 1);
      VX_DoScrollBar(VX_DoubleBuffer, &b);
      EXPECT_EQ(c.want, value) << (vertical ? "vertical " : "horizontal ") << c.along;
      VX_DestroyScrollBar(&b);
    }
  }
}

TEST_F(ScrollBarTest, EmptyRangeAndFullThumbLeaveTheValueAlone) {
  int value = 3;
  VX_ScrollBar empty, full;
  VX_CreateScrollBar(&empty, "Empty", 50, 100, 10, 100, 0, 0, 1, 20, &value, -1);
  VX_CreateScrollBar(&full, nullptr, 50, 100, 10, 100, 0, 9, 1, -1, &value, 10);  // thumb = whole bar
  Pointer(55, 180, 1);
  VX_DoScrollBar(VX_DoubleBuffer, &empty);
  EXPECT_EQ(3, value);
  EXPECT_EQ(std::make_pair(-1, -1), ThumbSpan(100, 100)) << "trough only";
  EXPECT_EQ(0, Pixel(50, 205)) << "no caption either";
  VX_DoScrollBar(VX_DoubleBuffer, &full);
  EXPECT_EQ(3, value);
  VX_DestroyScrollBar(&empty);
  VX_DestroyScrollBar(&full);

  VX_ScrollBar unbound;  // no variable to show or set: the trough alone
  VX_CreateScrollBar(&unbound, "Free", 50, 100, 10, 100, 0, 50, 1, 20, nullptr, -1);
  clear_to_color(VX_DoubleBuffer, 0);
  VX_DoScrollBar(VX_DoubleBuffer, &unbound);
  EXPECT_EQ(std::make_pair(-1, -1), ThumbSpan(100, 100));
  VX_DestroyScrollBar(&unbound);
}

TEST_F(ScrollBarTest, CaptionedBarAtRestInvitesAClick) {
  int value = 25;
  VX_ScrollBar captioned, bare;
  VX_CreateScrollBar(&captioned, "50% Volume", 50, 100, 100, 10, 0, 50, 0, 20, &value, -1);
  VX_CreateScrollBar(&bare, nullptr, 50, 300, 100, 10, 0, 50, 0, 20, &value, -1);
  Pointer(60, 105);
  VX_DoScrollBar(VX_DoubleBuffer, &captioned);
  Pointer(60, 305);
  VX_DoScrollBar(VX_DoubleBuffer, &bare);
  EXPECT_EQ(std::vector<std::string>{"Click to adjust 50% Volume"}, wt::HintTexts());
  EXPECT_EQ(70, VX_Hints[0].x);
  EXPECT_EQ(120, VX_Hints[0].y);
  Pointer(60, 105, 1);
  VX_ClearHints();
  VX_DoScrollBar(VX_DoubleBuffer, &captioned);
  EXPECT_EQ(0, VX_HintCount) << "no hint while the button is held";
  // "50% Volume - 25" is printed under the bar, the per cent sign as it is.
  clear_to_color(VX_DoubleBuffer, Rgb(255, 255, 255));
  Pointer(0, 0);
  value = 25;
  VX_DoScrollBar(VX_DoubleBuffer, &captioned);
  EXPECT_EQ(0, wt::TextDiff(50, 112, "50% Volume - 25", 0, Rgb(255, 255, 255)));
  VX_DestroyScrollBar(&captioned);
  VX_DestroyScrollBar(&bare);
}

}  // namespace
