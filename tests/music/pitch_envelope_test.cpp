// Pitch conversion in the three modes and the instrument envelopes, as pure functions.
#include <gtest/gtest.h>

#include <vector>

#include "music/player.h"

namespace {

struct PeriodCase {
  const char *what;
  int flags, note, tuning, period, frequency;
};

// In linear mode the period is 7680 - 64 * note, moved by (128 - tuning) / 2. For C-4 (note 48)
// that is 4608, and tuning 0 adds 64 to give 4672. In frequency mode the period is 14318184
// divided by note * tuning / 8363. For note 400000 at tuning 90000 the product is 3.6e10, which
// needs more than 32 bits, and the result is 14318184 / 4304675.
TEST(Pitch, NoteToPeriodAndFrequencyInEveryMode) {
  const PeriodCase cases[] = {
      {"linear C-4 in tune", FLAG_XM | FLAG_LINEAR, 48, 128, 4608, 8363},
      {"linear finetune -128 is a semitone down", FLAG_XM | FLAG_LINEAR, 48, 0, 4672, 7893},
      {"linear note below 0 converts as 0", FLAG_XM | FLAG_LINEAR, -5, 128, 7680, -1},
      {"linear note above 118 converts as 118", FLAG_XM | FLAG_LINEAR, 200, 128, 7680 - 64 * 118, -1},
      {"amiga C-4 in tune plays 8363 Hz", FLAG_XM | FLAG_AMIGA, 48, 128, 1712, 8363},
      {"amiga finetune +64 is half a semitone up", FLAG_XM | FLAG_AMIGA, 48, 192, 1664, 8604},
      {"amiga finetune +8 lies between two entries", FLAG_XM | FLAG_AMIGA, 48, 136, 1706, -1},
      {"amiga finetune -128 is a semitone down", FLAG_XM | FLAG_AMIGA, 48, 0, 1814, -1},
      {"amiga past the last entry heads for the next C", FLAG_XM | FLAG_AMIGA, 11, 255, 13702, -1},
      {"frequency 8363 on an 8363 sample", 0, 8363, 8363, 1712, 8363},
      {"tuning 0 stands for 4242", 0, 8363, 0, 14318184 / 4242, -1},
      {"very low note does not divide by zero", 0, 1, 8363, 14318184, -1},
      {"product past 32 bits stays exact", 0, 400000, 90000, 14318184 / 4304675, -1},
  };
  // Converts each expected period back to a frequency, so both directions of the conversion are
  // checked against the same numbers.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(note_to_period_flags(c.flags, c.note, c.tuning), c.period);
    if (c.frequency >= 0) {
      EXPECT_EQ(period_to_frequency_flags(c.flags, c.period), c.frequency);
    }
  }
}

// The two end entries are roughly a factor of two apart, so the table spans one octave of 768
// linear units.
TEST(Pitch, LinearTableEndsAndOctaveShift) {
  EXPECT_EQ(linear_table[0], 535232u);
  EXPECT_EQ(linear_table[767], 267857u);
  const int lin = FLAG_XM | FLAG_LINEAR;
  // One octave (768 units) up halves the rate; absurd periods give 0 instead of a 32-bit shift.
  EXPECT_EQ(period_to_frequency_flags(lin, 4608 + 768), 8363 / 2);
  // 768 * 40 is forty octaves down, which must give 0 rather than an oversized shift.
  EXPECT_EQ(period_to_frequency_flags(lin, 768 * 40), 0);
  EXPECT_GT(period_to_frequency_flags(lin, -50), 0);  // clamped, never a negative index
  // A period of 0 in frequency mode returns the 14318184 constant itself.
  EXPECT_EQ(period_to_frequency_flags(0, 0), 14318184);
}

// Runs n envelope ticks and records the value after each one. deflt is what an envelope without
// ENV_ON reports, and a nonzero key_off (here -1) marks the note as released.
std::vector<int> steps(ENVELOPE_STATE *env, int n, int deflt, int key_off = 0) {
  std::vector<int> out;
  for (int i = 0; i < n; i++) {
    envelope_step(env, deflt, key_off);
    out.push_back(env->current);
  }
  return out;
}

// Copies at most 12 points into the fixed tables, then resets the envelope before setting it up.
// The same sustain index is passed for both of the last two arguments.
ENVELOPE_STATE make_env(std::vector<std::pair<int, int>> points, int type, int sustain = 0,
                        int loop_start = 0, int loop_end = 0) {
  int values[12] = {}, positions[12] = {};
  for (size_t i = 0; i < points.size(); i++) {
    positions[i] = points[i].first;
    values[i] = points[i].second;
  }
  ENVELOPE_STATE env{};
  envelope_reset(&env, 64);
  envelope_setup(&env, values, positions, type, static_cast<int>(points.size()), loop_start,
                 loop_end, sustain, sustain);
  return env;
}

// ENV_SUSTAIN without ENV_ON still counts as off, so only the default comes out.
TEST(Envelope, OffGivesDefaultsAndSinglePointHolds) {
  ENVELOPE_STATE off = make_env({{0, 10}, {5, 20}}, ENV_SUSTAIN);
  EXPECT_EQ(steps(&off, 3, 64), (std::vector<int>{64, 64, 64}));
  EXPECT_EQ(steps(&off, 2, 32), (std::vector<int>{32, 32}));
  ENVELOPE_STATE one = make_env({{0, 40}}, ENV_ON);
  EXPECT_EQ(steps(&one, 5, 64), (std::vector<int>{40, 40, 40, 40, 40}));
}

// Values come from truncating integer interpolation. At tick 3 the value is 64 + (-64 * 3) / 10 =
// 64 - 19 = 45.
TEST(Envelope, FallsByIntegerInterpolationAndHoldsItsEnd) {
  ENVELOPE_STATE env = make_env({{0, 64}, {10, 0}}, ENV_ON);
  const std::vector<int> got = steps(&env, 14, 64);
  EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + 4), (std::vector<int>{64, 58, 52, 45}));
  EXPECT_EQ(got[10], 0);
  EXPECT_EQ(got[13], 0);
}

// Release lets the envelope run on from point 0, falling 10 per tick to reach 10 at position 4.
TEST(Envelope, SustainAtFirstPointHoldsUntilKeyOff) {
  ENVELOPE_STATE env = make_env({{0, 50}, {4, 10}}, ENV_ON | ENV_SUSTAIN, 0);
  EXPECT_EQ(steps(&env, 6, 64), (std::vector<int>{50, 50, 50, 50, 50, 50}));
  EXPECT_EQ(steps(&env, 5, 64, -1), (std::vector<int>{50, 40, 30, 20, 10}));
}

// The loop covers positions 2 to 4. Reaching position 4 jumps back to 2, so the value 40 is never
// reported. Because this is a loop rather than a sustain, key-off does not end it.
TEST(Envelope, LoopRepeatsItsSegmentAlsoAfterKeyOff) {
  ENVELOPE_STATE env = make_env({{0, 0}, {2, 20}, {4, 40}, {8, 0}}, ENV_ON | ENV_LOOP, 0, 1, 2);
  EXPECT_EQ(steps(&env, 8, 64), (std::vector<int>{0, 10, 20, 30, 20, 30, 20, 30}));
  EXPECT_EQ(steps(&env, 4, 64, -1), (std::vector<int>{20, 30, 20, 30}));
}

// Position 5 lies between point 1 (at 4) and point 2 (at 8). A position past the last point is
// clamped to 8, with both indices on that point.
TEST(Envelope, SetPosition) {
  ENVELOPE_STATE env = make_env({{0, 0}, {4, 40}, {8, 0}}, ENV_ON);
  envelope_set_position(&env, 5);
  EXPECT_EQ(env.point_a, 1);
  EXPECT_EQ(env.point_b, 2);
  EXPECT_EQ(env.position, 5);
  envelope_set_position(&env, 100);
  EXPECT_EQ(env.position, 8);
  EXPECT_EQ(env.point_a, 2);
  EXPECT_EQ(env.point_b, 2);
}

// The tables hold only 12 points, while the count and the loop and sustain indices all reach far
// beyond them.
TEST(Envelope, DamagedInstrumentStaysInsideItsPoints) {
  // 40 points claimed, loop and sustain indices far out: every index is held inside the table.
  int values[12] = {64, 0, 64, 0, 64, 0, 64, 0, 64, 0, 64, 0};
  int positions[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  ENVELOPE_STATE env{};
  envelope_setup(&env, values, positions, ENV_ON | ENV_LOOP | ENV_SUSTAIN, 40, 11, 99, 50, 60);
  for (int i = 0; i < 100; i++) {
    envelope_step(&env, 64, i > 50 ? -1 : 0);
    ASSERT_GE(env.point_a, 0);
    ASSERT_LT(env.point_b, 12);
    ASSERT_LE(env.current, 64);
  }
}

}  // namespace
