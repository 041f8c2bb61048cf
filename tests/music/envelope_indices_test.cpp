// Sustain and loop indices that lie past an envelope's last point: the envelope runs to its last
// point and holds it there, as an envelope without them does; it never loops on a point it lacks.
#include "tests/music/player_fixture.h"

namespace {

// Points (0, 0), (4, 40), (8, 20): 12 steps of the volume envelope with the given indices.
std::vector<int> walk(int type, int sustain_start, int sustain_end, int loop_start, int loop_end) {
  const int values[12] = {0, 40, 20}, positions[12] = {0, 4, 8};
  ENVELOPE_STATE env{};
  envelope_reset(&env, 64);
  envelope_setup(&env, values, positions, ENV_ON | type, 3, loop_start, loop_end, sustain_start,
                 sustain_end);
  std::vector<int> out;
  for (int i = 0; i < 12; i++) {
    envelope_step(&env, 64, 0);
    out.push_back(env.current);
  }
  return out;
}

TEST(EnvelopeIndices, PastTheLastPointTheEnvelopeHoldsItsEnd) {
  const std::vector<int> to_the_end = {0, 10, 20, 30, 40, 35, 30, 25, 20, 20, 20, 20};
  struct Case {
    const char *name;
    int type, sustain_start, sustain_end, loop_start, loop_end;
  };
  const Case cases[] = {
      {"loop from point 1 to point 7", ENV_LOOP, 0, 0, 1, 7},
      {"loop from point 9 back to point 1", ENV_LOOP, 0, 0, 9, 1},
      {"loop from point 255 to point 255", ENV_LOOP, 0, 0, 255, 255},
      {"sustain from point 1 to point 9", ENV_SUSTAIN, 1, 9, 0, 0},
      {"sustain at point 5", ENV_SUSTAIN, 5, 5, 0, 0},
      {"sustain at point 200 before a loop to point 12", ENV_SUSTAIN | ENV_LOOP, 200, 200, 1, 12},
  };
  EXPECT_EQ(walk(0, 0, 0, 0, 0), to_the_end);
  for (const Case &c : cases)
    EXPECT_EQ(walk(c.type, c.sustain_start, c.sustain_end, c.loop_start, c.loop_end), to_the_end)
        << c.name;
  // Indices inside the points still act: the same loop ending at point 2 repeats 1..2.
  EXPECT_EQ(walk(ENV_LOOP, 0, 0, 1, 2),
            (std::vector<int>{0, 10, 20, 30, 40, 35, 30, 25, 40, 35, 30, 25}));
}

class EnvelopeInstrument : public PlayerTest {};

TEST_F(EnvelopeInstrument, ALoopEndPastTheLastPointLeavesTheNoteAtItsLastValue) {
  // A fall from 64 to 0 over 8 ticks, with a loop whose end names point 20 of 3.
  ModuleBuilder b(1, FLAG_XM | FLAG_LINEAR);
  b.sample({1000, 64, 128, LOOP_ON});
  INSTRUMENT_INFO in = plain_instrument(0);
  in.vol_env_type = ENV_ON | ENV_LOOP;
  in.vol_env_points = 3;
  in.vol_env_value[0] = 64;
  in.vol_env_value[1] = 32;
  in.vol_env_pos[1] = 4;
  in.vol_env_value[2] = 0;
  in.vol_env_pos[2] = 8;
  in.vol_loop_start = 0;
  in.vol_loop_end = 20;
  b.instrument(in);
  const int p = b.pattern(64);
  b.cell(p, 0, 0, note(49, 1));
  play(b);
  const std::vector<int> volume = trace(40, [] { return recorder::voices[0].volume; });
  EXPECT_EQ(volume[0], 255);
  EXPECT_GT(volume[4], 0);
  for (int t = 9; t < 40; t++) EXPECT_EQ(volume[t], 0) << "tick " << t;
}

}  // namespace
