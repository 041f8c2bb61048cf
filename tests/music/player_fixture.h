// Fixture for tests that drive music_tick by hand through the recording voice layer. The engine
// is installed with 8 voices; channel c plays on recorded voice c.
#ifndef ZIB_TESTS_MUSIC_PLAYER_FIXTURE_H
#define ZIB_TESTS_MUSIC_PLAYER_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "music/inspect.h"
#include "music/player.h"
#include "tests/support/module_builder.h"
#include "tests/music/voice_recorder.h"

class PlayerTest : public ::testing::Test {
 protected:
  static constexpr int kVoices = 8;

  void SetUp() override {
    recorder::reset();
    music_set_voice_ops(&recorder::ops);
    ASSERT_EQ(music_install(kVoices), 1);
    recorder::clear_log();
  }

  void TearDown() override {
    music_stop();
    music_remove();
    for (ZODED *m : modules_) music_destroy(m);
    music_set_voice_ops(nullptr);
  }

  // Plays a module built by b (kept for destruction at the end of the test).
  ZODED *play(const ModuleBuilder &b, int loop = 0) {
    ZODED *m = b.build();
    modules_.push_back(m);
    music_play(m, loop);
    return m;
  }

  void ticks(int n) {
    for (int i = 0; i < n; i++) music_tick();
  }

  // Runs n ticks and returns what f reads after each.
  std::vector<int> trace(int n, const std::function<int()> &f) {
    std::vector<int> out;
    for (int i = 0; i < n; i++) {
      music_tick();
      out.push_back(f());
    }
    return out;
  }

  // (position, row) after each of n ticks.
  std::vector<std::pair<int, int>> walk(int n) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < n; i++) {
      music_tick();
      out.push_back({music_current_position(), music_current_row()});
    }
    return out;
  }

  std::vector<ZODED *> modules_;
};

#endif
