// Naming, the driving model, the computer driver, clamping and the turning rule.
#include "game_env.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using gametest::GameTest;

namespace {

// One frame of driving without drawing or scoring.
void Drive(Racer *r, int frames = 1) {
  // Steering, moving and clamping run in that order every frame, so a frame never ends with the
  // racer outside the field.
  for (int i = 0; i < frames; i++) {
    SteerRacer(r);
    MoveRacer(r);
    ClampRacer(r);
  }
}

// Headings are 0 to 255 around a full circle. The shorter arc is returned: 250 and 2 give d = 248,
// so 256 - 248 = 8.
int AngleDistance(unsigned char a, unsigned char b) {
  const int d = std::abs(a - b);
  return d > 128 ? 256 - d : d;
}

}  // namespace

// The raw difference decides the direction: below 127 the heading moves straight towards the
// target, and from 127 up it moves the other way through the wrap. Only the straight move shrinks
// the step to the difference; a move through the wrap takes the full step, so 0 towards 255 gives
// 252.
TEST(TurnTowards, FollowsTheShortWayBelow127AndTheLongWayFrom127) {
  struct Case {
    int angle, desired, step, expected;
  } cases[] = {
      {5, 5, 4, 5},       // already there
      {250, 2, 4, 254},   // d = 248: through the wrap
      {254, 2, 4, 2},     // 254 + 4 wraps to 2
      {10, 137, 4, 6},    // d = 127 exactly: the long way, downwards
      {10, 136, 4, 14},   // d = 126: the short way
      {137, 10, 4, 141},  // d = 127 from above: the long way, upwards
      {136, 10, 4, 132},  // d = 126 from above
      {3, 1, 4, 1},       // the step shrinks to the difference
      {1, 3, 4, 3},
      {2, 250, 4, 254},   // d = 248 from below: down through 0
      {0, 255, 4, 252},   // d = 255: the long way by the full step
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.expected, TurnTowards(c.angle, c.desired, c.step))
        << c.angle << " towards " << c.desired;
}

// From 250 the heading reaches 2 in two steps and then holds. From 10 towards 137 the difference
// stays at 127 or more after each step down (131 at 6, 135 at 2), so the heading keeps going down
// through 0.
TEST(TurnTowards, ComputerSequencesThroughTheWrap) {
  unsigned char a = 250;
  std::vector<int> seen;
  for (int i = 0; i < 3; i++) seen.push_back(a = TurnTowards(a, 2, 4));
  EXPECT_EQ((std::vector<int>{254, 2, 2}), seen);
  a = 10;
  seen.clear();
  for (int i = 0; i < 3; i++) seen.push_back(a = TurnTowards(a, 137, 4));
  EXPECT_EQ((std::vector<int>{6, 2, 254}), seen);
}

// Speed grows by 0.3 each frame up to a cap of 7.2, reached on frame 24. Without the key, friction
// removes 0.3 per frame. At angle 64 the move uses the speed of the same frame, so x gains exactly
// 6.9 and y does not change.
TEST_F(GameTest, HoldingAccelerateReaches7Point2On24thFrameThenFrictionSlowsIt) {
  Racer1.angle = 64;  // right
  key[KEY_UP] = 1;
  for (int frame = 1; frame <= 24; frame++) {
    Drive(&Racer1);
    EXPECT_NEAR(0.3 * frame, Racer1.speed, 1e-9) << "frame " << frame;
  }
  Drive(&Racer1, 5);
  EXPECT_NEAR(7.2, Racer1.speed, 1e-9);
  const double x_before = Racer1.x;
  key[KEY_UP] = 0;
  Drive(&Racer1);
  EXPECT_NEAR(6.9, Racer1.speed, 1e-9);
  EXPECT_NEAR(x_before + 6.9, Racer1.x, 1e-9);
  EXPECT_DOUBLE_EQ(200, Racer1.y);
}

// Friction stops at exactly 0 instead of crossing it, so rounding left after 24 steps is absorbed
// by one more frame. At rest the position does not change at all.
TEST_F(GameTest, ReleasedRacerComesToRestAndStaysThere) {
  for (int key_code : {KEY_UP, KEY_DOWN}) {
    Racer1.x = 300;
    Racer1.y = 300;
    Racer1.angle = 64;
    Racer1.speed = 0;
    key[key_code] = 1;
    Drive(&Racer1, 30);
    key[key_code] = 0;
    Drive(&Racer1, 25);  // 24 steps of 0.3, and one more for the rounding left over
    EXPECT_EQ(0.0, Racer1.speed) << "after " << (key_code == KEY_UP ? "accelerating" : "braking");
    const double rest_x = Racer1.x;
    Drive(&Racer1, 100);
    EXPECT_EQ(0.0, Racer1.speed);
    EXPECT_EQ(rest_x, Racer1.x) << "a racer at rest must not creep";
  }
}

// Angle 0 points up the screen, so a negative speed makes y grow. Friction pulls a negative speed
// towards zero by 0.3 per frame as well.
TEST_F(GameTest, HoldingBrakeReachesMinus7Point2AndDrivesBackwards) {
  Racer1.angle = 0;  // heading up the screen
  Racer1.y = 400;
  key[KEY_DOWN] = 1;
  Drive(&Racer1, 24);
  EXPECT_NEAR(-7.2, Racer1.speed, 1e-9);
  Drive(&Racer1, 3);
  EXPECT_NEAR(-7.2, Racer1.speed, 1e-9);
  EXPECT_GT(Racer1.y, 400);  // backwards: down the screen
  EXPECT_DOUBLE_EQ(300, Racer1.x);
  key[KEY_DOWN] = 0;
  Drive(&Racer1);
  EXPECT_NEAR(-6.9, Racer1.speed, 1e-9);
}

// Turning takes 4 per frame and wraps as an unsigned char (2 - 4 = 254). It does not move a racer
// whose speed is 0.
TEST_F(GameTest, TurnsOnTheSpotFourStepsPerFrame) {
  Racer1.angle = 2;
  key[KEY_LEFT] = 1;
  Drive(&Racer1);
  EXPECT_EQ(254, Racer1.angle);
  Drive(&Racer1);
  EXPECT_EQ(250, Racer1.angle);
  EXPECT_DOUBLE_EQ(300, Racer1.x);
  EXPECT_DOUBLE_EQ(200, Racer1.y);
  key[KEY_LEFT] = 0;
  key[KEY_RIGHT] = 1;
  Drive(&Racer1, 2);
  EXPECT_EQ(2, Racer1.angle);
}

// With all four keys held, the speed follows accelerate alone (0.6 after two frames) and the
// heading follows left alone (100 to 92).
TEST_F(GameTest, AccelerateBeatsBrakeAndLeftBeatsRight) {
  key[KEY_UP] = key[KEY_DOWN] = key[KEY_LEFT] = key[KEY_RIGHT] = 1;
  Racer1.angle = 100;
  Drive(&Racer1, 2);
  EXPECT_NEAR(0.6, Racer1.speed, 1e-9);
  EXPECT_EQ(92, Racer1.angle);
}

// KeyDown treats -1, 0, KEY_MAX and larger codes as not down, so racer key codes out of range make
// neither speed nor heading change.
TEST_F(GameTest, KeyCodesOutOfRangeAreNeverDown) {
  for (int code : {-1, 0, int{KEY_MAX}, KEY_MAX + 1000, 1 << 30}) EXPECT_EQ(0, KeyDown(code)) << code;
  key[KEY_UP] = 1;
  EXPECT_EQ(1, KeyDown(KEY_UP));
  Racer1.key_accelerate = 1 << 30;
  Racer1.key_left = -5;
  Drive(&Racer1);
  EXPECT_EQ(0, Racer1.speed);
  EXPECT_EQ(0, Racer1.angle);
}

// x is held to 0 up to fw - kRacerW - 1, and y likewise with the height. A value just inside the
// range stays fractional, and the speed is never changed.
TEST_F(GameTest, ClampsAtEveryEdgeAndKeepsTheSpeed) {
  const int fw = PlayField->w, fh = PlayField->h;
  struct Case {
    double x, y, expected_x, expected_y;
  } cases[] = {
      {-3.5, 100, 0, 100},
      {100, -0.1, 100, 0},
      {fw - gametest::kRacerW + 0.0, 100, fw - gametest::kRacerW - 1.0, 100},
      {fw + 50.0, 100, fw - gametest::kRacerW - 1.0, 100},
      {100, fh - gametest::kRacerH + 0.0, 100, fh - gametest::kRacerH - 1.0},
      {-9, fh + 9.0, 0, fh - gametest::kRacerH - 1.0},
      {fw - gametest::kRacerW - 1.5, 10, fw - gametest::kRacerW - 1.5, 10},  // just inside: untouched
  };
  for (const Case &c : cases) {
    Racer1.x = c.x;
    Racer1.y = c.y;
    Racer1.speed = 5.1;
    ClampRacer(&Racer1);
    EXPECT_DOUBLE_EQ(c.expected_x, Racer1.x) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(c.expected_y, Racer1.y) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(5.1, Racer1.speed);
  }
}

// Clamping keeps x at 0 but leaves the speed alone, so the speed still climbs to its cap of 7.2.
TEST_F(GameTest, RacerAtLeftEdgeHeadingLeftStaysThere) {
  Racer1.x = 0;
  Racer1.angle = 192;
  key[KEY_UP] = 1;
  Drive(&Racer1, 30);
  EXPECT_DOUBLE_EQ(0, Racer1.x);
  EXPECT_NEAR(7.2, Racer1.speed, 1e-9);
}

// A fixed seed makes the computer's random choices repeat from run to run. Its speed is always 7,
// it ignores the held keys, and it turns by at most 4 per frame.
TEST_F(GameTest, ComputerDrivesAt7TurnsAtMost4AndMostlyAimsAtTheTarget) {
  std::srand(11);
  Racer2.computer = 1;
  Racer2.x = 100;
  Racer2.y = 100;
  TargetX = 600;
  TargetY = 400;
  key[KEY_UP] = key[KEY_LEFT] = 1;  // a computer racer ignores the keys
  int aimed = 0, wandered = 0, frames = 1200;
  for (int i = 0; i < frames; i++) {
    const unsigned char before = Racer2.angle;
    const unsigned char desired_before = Racer2.desired_angle;
    // Truncating to int and then to unsigned char puts the target's heading on the same 0 to 255
    // circle as desired_angle.
    const int aim = static_cast<unsigned char>(static_cast<int>(VX_AngleTowards(Racer2.x, Racer2.y, TargetX, TargetY)));
    Drive(&Racer2);
    EXPECT_EQ(7.0, Racer2.speed);
    EXPECT_LE(AngleDistance(before, Racer2.angle), 4);
    // A frame counts as wandered when the sought heading changed to something other than the
    // target's heading.
    if (Racer2.desired_angle == aim) aimed++;
    else if (Racer2.desired_angle != desired_before) wandered++;
    if (Racer2.angle == Racer2.desired_angle) continue;
    // Turning happens towards the desired heading, by the rule of TurnTowards.
    EXPECT_EQ(TurnTowards(before, Racer2.desired_angle, 4), Racer2.angle);
  }
  // Aim 1 frame in 3, unless a wander (1 in 4) overrides it: the heading sought is the target's
  // in well over a sixth of the frames, and a random one is picked in about a quarter.
  EXPECT_GT(aimed, frames / 6);
  EXPECT_GT(wandered, frames / 6);
  EXPECT_LT(wandered, frames / 3);
}

namespace {

// What SetupRacer asked of the name entry, and what the player answers (null: Cancel).
struct NameEntry {
  // The buffer's contents when the hook is called, recorded before the answer is written into it.
  std::string buffer_at_call;
  int max_length;
  std::string prompt;
};
std::vector<NameEntry> name_entries;
// Null makes the hook answer as Cancel.
const char *name_answer = nullptr;

// Formats the prompt printf-style into 512 bytes and records the call. It returns 0 for Cancel, or
// copies the answer into the game's buffer and returns 1.
int RecordNameInput(char *buffer, int max_length, const char *prompt_format, ...) {
  char prompt[512];
  va_list args;
  va_start(args, prompt_format);
  vsnprintf(prompt, sizeof prompt, prompt_format, args);
  va_end(args);
  name_entries.push_back({buffer, max_length, prompt});
  if (!name_answer) return 0;
  // The answers used here are at most 24 characters, the max_length that SetupRacer passes.
  std::strcpy(buffer, name_answer);
  return 1;
}

}  // namespace

// The entry starts empty even though the old name is still in the racer. An empty answer or a
// Cancel leaves the default name. A name with % signs comes back unchanged. Setup also resets the
// score and sets computer from the argument.
TEST_F(GameTest, HumanRacerIsAskedForUpTo24CharactersAndAnEmptyNameGivesTheDefault) {
  struct {
    const char *default_name;
    const char *answer;
    const char *name;
  } cases[] = {
      {"Player", "Zed", "Zed"},
      {"Player 1", "", "Player 1"},        // confirmed empty
      {"Player 2", nullptr, "Player 2"},   // cancelled
      {"Player", "abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},
      {"Player", "100% %s", "100% %s"},
  };
  // From here on, SetupRacer calls the recorder instead of showing the real name entry.
  RacerNameInput = RecordNameInput;
  for (const auto &c : cases) {
    name_entries.clear();
    name_answer = c.answer;
    std::strcpy(Racer1.name, "Name from the last match");
    Racer1.score = 13;
    Racer1.computer = 1;
    SetupRacer(&Racer1, c.default_name, 0);
    ASSERT_EQ(1u, name_entries.size()) << c.default_name;
    EXPECT_EQ("", name_entries[0].buffer_at_call) << "the entry starts empty";
    EXPECT_EQ(24, name_entries[0].max_length);
    EXPECT_EQ(std::string(c.default_name) + ": Enter your name", name_entries[0].prompt);
    EXPECT_STREQ(c.name, Racer1.name);
    EXPECT_EQ(0, Racer1.score);
    EXPECT_EQ(0, Racer1.computer);
  }
  name_entries.clear();
  SetupRacer(&Racer2, "Computer", 1);
  EXPECT_TRUE(name_entries.empty()) << "a computer racer is not asked";
}

// A computer racer is not asked for a name: it keeps the default, its score is reset and computer
// is set to 1.
TEST_F(GameTest, SetupOfComputerKeepsDefaultNameAndResetsScore) {
  Racer2.score = 17;
  SetupRacer(&Racer2, "Computer", 1);
  EXPECT_STREQ("Computer", Racer2.name);
  EXPECT_EQ(0, Racer2.score);
  EXPECT_EQ(1, Racer2.computer);
}

// Over 2000 seeded placements the whole sprite stays inside the field (x + kRacerW < w), and the
// speed is always reset to 0.
TEST_F(GameTest, PlaceRacerAlwaysInsideTheFieldWithSpeedZero) {
  std::srand(3);
  for (int i = 0; i < 2000; i++) {
    Racer1.speed = 3;
    PlaceRacer(&Racer1);
    ASSERT_GE(Racer1.x, 0);
    ASSERT_GE(Racer1.y, 0);
    ASSERT_LT(Racer1.x + gametest::kRacerW, PlayField->w);
    ASSERT_LT(Racer1.y + gametest::kRacerH, PlayField->h);
    ASSERT_EQ(0, Racer1.speed);
  }
}
