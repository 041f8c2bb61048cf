// The text input dialog's record: its geometry and one frame's answer. The blocking dialogs
// themselves are driven in a real window by tests/gui_interact.
#include "widget_env.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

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

// Runs VX_InputText while another thread presses and releases the left button at (x, y), as a
// player clicking until the dialog answers; a press that a frame sees waits for its release there.
// Clicks that still miss after 10 seconds give up with Esc, so the test fails on its answer
// instead of hanging.
int ClickUntilAnswered(int x, int y, char *buffer, int max_length) {
  std::atomic<bool> answered{false};
  wt::Pointer(x, y, 0);
  std::thread user([&] {
    for (int clicks = 0; !answered; clicks++) {
      if (clicks == 250) key[KEY_ESC] = 1;
      mouse_b = 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      mouse_b = 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const int result = VX_InputText(buffer, max_length, "%s: Enter your name", "Player");
  answered = true;
  user.join();
  key[KEY_ESC] = 0;
  return result;
}

TEST_F(TextDialogTest, OkOnTheLeftTakesTheTextCancelOnTheRightLeavesTheBuffer) {
  // A short prompt: the window is 450 wide at (10, 10); Ok spans x 240 ... 340, Cancel 350 ... 450,
  // both y 35 ... 55. The work copy keeps the first 24 of the buffer's 30 characters.
  const char *thirty = "abcdefghijklmnopqrstuvwxyz1234";
  struct {
    int x;
    int result;
    const char *buffer;
  } cases[] = {
      {290, 1, "abcdefghijklmnopqrstuvwx"},
      {400, 0, "abcdefghijklmnopqrstuvwxyz1234"},
  };
  for (const auto &c : cases) {
    char buffer[64];
    std::strcpy(buffer, thirty);
    EXPECT_EQ(c.result, ClickUntilAnswered(c.x, 45, buffer, 24)) << "click at " << c.x;
    EXPECT_STREQ(c.buffer, buffer) << "click at " << c.x;
  }

  // And the captions say so: "Ok" on the left button, "Cancel" on the right one.
  char target[32] = "Ann";
  VX_TextDialog d;
  VX_CreateTextDialog(&d, target, "Name", 24);
  wt::Pointer(630, 470);
  EXPECT_EQ(0, VX_DoTextDialog(&d));
  const int face = wt::Rgb(147, 147, 147);
  EXPECT_EQ(0, wt::TextDiff(240 + 52, 35 + 6, "Ok", 0, face)) << "100 - (16 + 20) halved, + 20";
  EXPECT_EQ(0, wt::TextDiff(350 + 36, 35 + 6, "Cancel", 0, face));
  VX_DestroyTextDialog(&d);
}

}  // namespace
