// Scoring, the scoreboard strip, the progress bar and the order of one match frame.
#include "game_env.h"

#include "game/settings.h"
#include "sound_recorder.h"

#include <cstdlib>
#include <string>
#include <vector>

using gametest::GameTest;

namespace {

// MatchCalls hooks log here in call order; shared by all tests and cleared in SetUp.
std::vector<std::string> events;
// What the "ask" hook answers: the tests read 0 as going on and 1 as ending the match.
int ask_answer = 0;

void RecordAnnounce(const char *name) { events.push_back(std::string("announce ") + name); }
int RecordAsk(void) {
  events.push_back("ask");
  return ask_answer;
}
void RecordWait(void) { events.push_back("wait"); }
void RecordPresent(void) { events.push_back("present"); }

class MatchTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    events.clear();
    ask_answer = 0;
    // Aggregate initialisation follows MatchCalls' member order: announce, ask, wait, present.
    MatchCalls = {RecordAnnounce, RecordAsk, RecordWait, RecordPresent};
    // Both racers parked on the target, away from each other's columns.
    TargetX = 400;
    TargetY = 300;
    // Both racers share the target's spot, so both touch it in the first frame.
    Racer1.x = Racer2.x = 400;
    Racer1.y = Racer2.y = 300;
  }
};

}  // namespace

TEST_F(MatchTest, BothTouchingInOneFrameRacer1ScoresAndRacer2MeetsTheNewSpot) {
  // A fixed seed makes PlaceTarget's new spot the same on every run.
  std::srand(7);
  MatchState m = {0, 0};
  EXPECT_EQ(0, DrawMatchFrame(&m));
  EXPECT_EQ(1, Racer1.score);
  EXPECT_FALSE(TargetX == 400 && TargetY == 300);
  // Racer 2 stood on the old spot; it is judged against the new one.
  const int touches_new = BoxesTouch(TargetX, TargetY, TargetX + gametest::kTargetSize,
                                     TargetY + gametest::kTargetSize, 400, 300, 400 + gametest::kRacerW,
                                     300 + gametest::kRacerH);
  EXPECT_EQ(0, touches_new) << "pick another seed: the new spot happens to cover racer 2";
  EXPECT_EQ(0, Racer2.score);
  // DrawMatchFrame alone calls none of the hooks when nobody wins: no wait, present or ask.
  EXPECT_TRUE(events.empty());
}

TEST_F(MatchTest, WinnerIsAnnouncedBeforeTheFrameIsPresentedAndRacer2SitsOut) {
  // One more point makes 25, which wins the match.
  Racer1.score = 24;
  Racer2.computer = 1;
  Racer2.x = 100;
  Racer2.y = 100;
  MatchState m = {0, 0};
  EXPECT_EQ(1, RunMatchFrame(&m));
  EXPECT_EQ((std::vector<std::string>{"announce Player", "wait", "present"}), events);
  EXPECT_EQ(25, Racer1.score);
  EXPECT_DOUBLE_EQ(100, Racer2.x);  // not moved in the winning frame
  EXPECT_DOUBLE_EQ(100, Racer2.y);
}

TEST_F(MatchTest, EscHeldInTheWinningFrameAsksAfterTheWinnerAndNoAnnouncesAgain) {
  Racer1.score = 24;
  key[KEY_ESC] = 1;
  ask_answer = 0;
  MatchState m = {0, 0};
  // Answering no keeps the match going with 0; the next frame, without Esc, wins again and
  // announces again.
  EXPECT_EQ(0, RunMatchFrame(&m));
  EXPECT_EQ((std::vector<std::string>{"announce Player", "wait", "present", "ask"}), events);
  key[KEY_ESC] = 0;
  events.clear();
  EXPECT_EQ(1, RunMatchFrame(&m));
  EXPECT_EQ((std::vector<std::string>{"announce Player", "wait", "present"}), events);
}

TEST_F(MatchTest, EscAnsweredNoGoesOnWithTheSameScoresYesEndsIt) {
  Racer1.x = Racer2.x = 20;  // away from the target
  Racer1.y = Racer2.y = 20;
  Racer1.score = 3;
  Racer2.score = 9;
  key[KEY_ESC] = 1;
  MatchState m = {0, 0};
  ask_answer = 0;
  EXPECT_EQ(0, RunMatchFrame(&m));
  EXPECT_EQ(3, Racer1.score);
  EXPECT_EQ(9, Racer2.score);
  // Spin advances 3 per frame: 0, then 3, then 6.
  EXPECT_EQ(3, m.spin);
  ask_answer = 1;
  EXPECT_EQ(1, RunMatchFrame(&m));
  EXPECT_EQ(6, m.spin);
  EXPECT_EQ((std::vector<std::string>{"wait", "present", "ask", "wait", "present", "ask"}), events);
}

TEST_F(MatchTest, SpinWrapsAfter256) {
  Racer1.x = Racer2.x = 20;
  Racer1.y = Racer2.y = 20;
  MatchState m = {254, 0};
  RunMatchFrame(&m);
  // Spin wraps in one byte: 254 + 3 = 257, and 257 - 256 = 1.
  EXPECT_EQ(1, m.spin);
}

TEST_F(MatchTest, StartMatchPlacesEverythingInsideAndStopsTheRacers) {
  Racer1.speed = Racer2.speed = 4;
  MatchState m = {77, 1};
  StartMatch(&m);
  EXPECT_EQ(0, m.spin);
  EXPECT_EQ(0, m.done);
  EXPECT_EQ(0, Racer1.speed);
  EXPECT_EQ(0, Racer2.speed);
  EXPECT_LT(TargetX + gametest::kTargetSize, PlayField->w);
}

TEST(ProgressBar, EmptyIsAllGreyFullIsGreenButItsLastColumn) {
  BITMAP *b = create_bitmap(300, 20);
  struct Case {
    float value;
    int green_until;  // last green column, -1 for none
  } cases[] = {{0, -1}, {25, 265}, {10, 105}};
  for (const Case &c : cases) {
    clear_to_color(b, 0);
    DrawProgressBar(b, 0, 2, 266, 7, c.value, 25);
    for (int x = 0; x <= 266; x++) {
      const int expected = x <= c.green_until ? VX_ColGreen : VX_ColBarEmpty;
      ASSERT_EQ(expected, getpixel(b, x, 5)) << "value " << c.value << " column " << x;
      ASSERT_EQ(expected, getpixel(b, x, 9)) << "value " << c.value << " column " << x;
    }
    // Column 267 and rows 1 and 10 stay untouched, so the bar is drawn only inside its box.
    EXPECT_EQ(0, getpixel(b, 267, 5));
    EXPECT_EQ(0, getpixel(b, 10, 1));
    EXPECT_EQ(0, getpixel(b, 10, 10));
  }
  destroy_bitmap(b);
}

TEST_F(MatchTest, ScoreboardAt800PixelsHasBars266WideAndRacer2At399) {
  EXPECT_EQ(0, ScoreColumn(1, 800));
  // Racer 2's column starts at 399 on an 800-pixel screen.
  EXPECT_EQ(399, ScoreColumn(2, 800));
  Racer1.x = Racer2.x = 20;
  Racer1.y = Racer2.y = 20;
  Racer1.score = 0;
  Racer2.score = 24;  // stays below 25: racer 2 is away from the target
  MatchState m = {0, 0};
  DrawMatchFrame(&m);
  const int m_term = 24, th = text_height(font);
  // Each bar begins 4 pixels past the racer icon's height of 24.
  const int bar1 = m_term + 4, bar2 = 399 + m_term + 4;
  const int row = th;  // the bar's bottom row, below the text's cells
  EXPECT_EQ(VX_ColBarEmpty, getpixel(VX_DoubleBuffer, bar1 + 200, row));
  EXPECT_EQ(VX_ColBarEmpty, getpixel(VX_DoubleBuffer, bar1 + 266, row));
  EXPECT_EQ(0, getpixel(VX_DoubleBuffer, bar1 + 267, row));
  // 24 of 25 fills about 255 of 266 columns, so column 200 is green and column 266 is still empty.
  EXPECT_EQ(VX_ColGreen, getpixel(VX_DoubleBuffer, bar2 + 200, row));
  EXPECT_EQ(VX_ColBarEmpty, getpixel(VX_DoubleBuffer, bar2 + 266, row));
  // Each column shows its racer's sprite scaled to (M + 2) squared at (column, 1).
  EXPECT_EQ(makecol(200, 0, 0), getpixel(VX_DoubleBuffer, 0 + 25, 25));
  EXPECT_EQ(makecol(0, 0, 200), getpixel(VX_DoubleBuffer, 399 + 25, 25));
  // The icon covers (M + 2) squared = 26 x 26 pixels from row 1, so (25, 25) inside the column is
  // the sprite and (26, 27) lies past it.
  EXPECT_EQ(0, getpixel(VX_DoubleBuffer, 399 + 26, 27));
  // The name and score are written in black over the bar.
  int black_on_bar = 0;
  for (int x = bar2; x < bar2 + 120; x++)
    for (int y = 1; y < th; y++) black_on_bar += getpixel(VX_DoubleBuffer, x, y) == VX_ColShadow;
  EXPECT_GT(black_on_bar, 20);
}

TEST_F(MatchTest, ScoreOf24PlusATouchWinsAndTheWinnerNameIsAnnouncedLiterally) {
  // The name is written with snprintf, so it holds a literal "100% %s"; the announce must pass it
  // through unchanged rather than use it as a format.
  snprintf(Racer2.name, sizeof Racer2.name, "100%% %%s");
  // Racer 1 leaves the target, so only racer 2 touches and reaches 25.
  Racer1.x = Racer1.y = 20;
  Racer2.score = 24;
  MatchState m = {0, 0};
  EXPECT_EQ(1, DrawMatchFrame(&m));
  EXPECT_EQ((std::vector<std::string>{"announce 100% %s"}), events);
}

TEST_F(MatchTest, TouchingTheTargetPlaysTheScoreSoundOncePerPoint) {
  // While this object lives, played sounds are recorded as lines of entry and volume.
  gametest::FakeSoundData sounds;
  const int saved_volume = Settings.SoundVolume;
  Settings.SoundVolume = 200;
  std::srand(7);  // the new spot misses racer 2 (see the first test)
  MatchState m = {0, 0};
  DrawMatchFrame(&m);
  // Exactly one score sound, at the set volume of 200, for the one point scored.
  EXPECT_EQ(std::vector<std::string>{gametest::SoundLine(DATA_SOUND_SCORE, 200)}, gametest::PlayedSounds());
  gametest::PlayedSounds().clear();
  Racer1.x = Racer2.x = 20;  // both away from the target
  Racer1.y = Racer2.y = 20;
  DrawMatchFrame(&m);
  EXPECT_EQ(std::vector<std::string>{}, gametest::PlayedSounds());
  // The volume is put back so later tests hear the default.
  Settings.SoundVolume = saved_volume;
}
