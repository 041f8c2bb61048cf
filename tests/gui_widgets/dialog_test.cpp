// The text input dialog's record: its geometry and one frame's answer. The blocking dialogs
// themselves are driven in a real window by tests/gui_interact.
#include "widget_env.h"

#include <cstring>
#include <string>

namespace {

class TextDialogTest : public wt::WidgetTest {};

TEST_F(TextDialogTest, WindowSitsAt10And10AndWidensForLongPromptsOrFields) {
  struct {
    int prompt_chars, max_length;
    int width, field_width;
  } cases[] = {
      {5, 24, 450, 200},    // short prompt: 450
      {60, 24, 500, 200},   // prompt 480 pixels + 20
      {5, 40, 450, 328},
      {5, 80, 620, 600},    // the field stops 20 pixels before the screen edge
  };
  for (const auto &c : cases) {
    char target[300] = "Player";
    const std::string prompt(c.prompt_chars, 'p');
    VX_TextDialog d;
    VX_CreateTextDialog(&d, target, prompt.c_str(), c.max_length);
    EXPECT_EQ(10, d.x);
    EXPECT_EQ(10, d.y);
    EXPECT_EQ(c.width, d.width) << c.prompt_chars << " " << c.max_length;
    EXPECT_EQ(50, d.height) << "max(8, 18) + 4 * 8";
    EXPECT_EQ(c.field_width, d.field.width);
    EXPECT_EQ(20, d.field.x);
    EXPECT_EQ(32, d.field.y);
    EXPECT_STREQ("Player", d.edit_copy);
    EXPECT_EQ(d.field.focus_id, VX_CurrentFocus);
    // Two 100-pixel buttons 10 apart in the bottom-right corner, 5 above the bottom edge.
    EXPECT_EQ(10 + c.width - 220, d.ok.x);
    EXPECT_EQ(10 + c.width - 110, d.cancel.x);
    EXPECT_EQ(100, d.ok.width);
    EXPECT_EQ(20, d.ok.height);
    EXPECT_EQ(35, d.ok.y);
    EXPECT_EQ(35, d.cancel.y);
    EXPECT_EQ(KEY_ENTER, d.ok.key);
    EXPECT_EQ(KEY_ESC, d.cancel.key);
    VX_DestroyTextDialog(&d);
  }
}

TEST_F(TextDialogTest, OverlongTargetsAndLimitsStayWithinTheEditCopy) {
  char target[600];
  std::memset(target, 'z', 599);
  target[599] = '\0';
  VX_TextDialog d;
  VX_CreateTextDialog(&d, target, "Name", 1000);
  EXPECT_EQ(255u, std::strlen(d.edit_copy));
  EXPECT_EQ(255, d.field.max_length);
  VX_DestroyTextDialog(&d);

  // A negative length has no work buffer to make: refused before the dialog opens.
  char keep[8] = "keep";
  EXPECT_EQ(0, VX_InputText(keep, -1, "Name"));
  EXPECT_STREQ("keep", keep);
}

TEST_F(TextDialogTest, EnterCopiesTheEditedTextEscapeLeavesTheTarget) {
  for (int answer_key : {KEY_ENTER, KEY_ESC}) {
    char target[32] = "Ann";
    VX_TextDialog d;
    VX_CreateTextDialog(&d, target, "Name", 24);
    simulate_keypress((KEY_E << 8) | 'e');
    EXPECT_EQ(0, VX_DoTextDialog(&d));
    EXPECT_STREQ("Anne", d.edit_copy);
    EXPECT_STREQ("Ann", target) << "nothing reaches the target before Ok";
    int result = 0;
    for (bool down : {false, true, false, false}) {
      key[answer_key] = down;
      result = VX_DoTextDialog(&d);
    }
    if (answer_key == KEY_ENTER) {
      EXPECT_EQ(1, result);
      EXPECT_STREQ("Anne", target);
    } else {
      EXPECT_EQ(-1, result);
      EXPECT_STREQ("Ann", target);
    }
    // The frame drew a titled panel: blue title bar with the white title.
    EXPECT_EQ(0, wt::TextDiff(12, 11, "Edit Text String", wt::Rgb(255, 255, 255), wt::Rgb(3, 3, 255)));
    VX_DestroyTextDialog(&d);
  }
}

}  // namespace
