// Cost of one match frame and one menu frame (all drawing up to, not including, vsync and the
// copy to the screen) at 800x600x16 and 1920x1080x32, each also as a multiple of one full-screen
// blit measured in the same run; and the real frame loop's rate and CPU use with vsync and present.
// Runs from the game's run folder (it loads "zib.dat") under an X display.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "game/field.h"
#include "game/game.h"
#include "game/match.h"
#include "game/menu.h"
#include "game/racer.h"
#include "gui/vx.h"
#include "music/music.h"

namespace {

struct Mode {
  int w, h, depth;
};

Menu menu;
BITMAP *menu_background = nullptr;
double blit_seconds = 0;

void NoAnnouncement(const char *) {}

// Keeps a benchmark match going for ever: nobody reaches 25.
void KeepScoresLow(void) {
  if (Racer1.score > 20) Racer1.score = 0;
  if (Racer2.score > 20) Racer2.score = 0;
}

bool StartMode(const Mode &m) {
  set_color_depth(m.depth);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, m.w, m.h, 0, 0) != 0) {
    std::fprintf(stderr, "cannot set %dx%dx%d: %s\n", m.w, m.h, m.depth, allegro_error);
    return false;
  }
  // The game's own start-up steps after the graphics mode, in its order.
  char problem[512];
  if (!LoadRaceData(GAME_DATA_FILE, problem, sizeof problem)) {
    std::fprintf(stderr, "%s (run from the game's run folder)\n", problem);
    return false;
  }
  if (!VX_Init(GAME_TICK_RATE)) return false;
  if (!OpenPlayField()) return false;
  CreateMainMenu(&menu);
  menu_background = static_cast<BITMAP *>(GameData[DATA_MENU_BACKGROUND].dat);
  std::snprintf(Racer1.name, sizeof Racer1.name, "Player");
  std::snprintf(Racer2.name, sizeof Racer2.name, "Computer");
  Racer1.computer = 0;
  Racer2.computer = 1;
  Racer1.score = Racer2.score = 0;
  MatchCalls.announce_winner = NoAnnouncement;
  return true;
}

void EndMode(void) {
  DestroyMenu(&menu);
  ReleaseTitleScreen();
  DestroyPlayField();
  UnloadGameData();
  VX_Shutdown();
}

void FullScreenBlit(benchmark::State &state) {
  for (auto _ : state) {
    blit(VX_DoubleBuffer, VX_InternalBackBuffer, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    benchmark::ClobberMemory();
  }
}

// Times `frame` by hand as well, so that each result can be given in blits.
template <typename Frame>
void TimedFrames(benchmark::State &state, Frame frame) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double each = total / static_cast<double>(state.iterations());
  state.counters["ms"] = each * 1e3;
  state.counters["blits"] = blit_seconds > 0 ? each / blit_seconds : 0;
}

void MatchFrame(benchmark::State &state) {
  MatchState m;
  StartMatch(&m);
  TimedFrames(state, [&m] {
    DrawMatchFrame(&m);
    m.spin = static_cast<unsigned char>(m.spin + 3);
    KeepScoresLow();
  });
}

void MenuFrame(benchmark::State &state) {
  TimedFrames(state, [] { DrawMenu(&menu, menu_background); });
}

// The match loop as the game runs it, vsync and present included, for a few seconds.
void RealMatchLoop(benchmark::State &state) {
  MatchState m;
  StartMatch(&m);
  for (auto _ : state) {
    const std::clock_t cpu0 = std::clock();
    const auto t0 = std::chrono::steady_clock::now();
    int frames = 0;
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3)) {
      RunMatchFrame(&m);
      KeepScoresLow();
      frames++;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["fps"] = frames / wall;
    state.counters["cpu_pct"] = 100.0 * (std::clock() - cpu0) / CLOCKS_PER_SEC / wall;
  }
}

// The fastest of several batches, after a warm-up, so that the ratios are not flattered.
double MeasureBlit(void) {
  constexpr int kBatch = 50;
  double best = 1e9;
  for (int batch = 0; batch < 6; batch++) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; i++) blit(VX_DoubleBuffer, VX_InternalBackBuffer, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kBatch;
    if (batch > 0 && each < best) best = each;
  }
  return best;
}

const Mode kModes[] = {{800, 600, 16}, {1920, 1080, 32}};
int current_mode = -1;

// Benchmarks run in the order they were registered, so each mode is set up once.
bool UseMode(int i) {
  if (current_mode == i) return true;
  if (current_mode >= 0) EndMode();
  current_mode = -1;
  if (!StartMode(kModes[i])) return false;
  current_mode = i;
  blit_seconds = MeasureBlit();
  return true;
}

template <void (*Body)(benchmark::State &)>
void InMode(benchmark::State &state, int mode) {
  if (!UseMode(mode)) {
    state.SkipWithError("the mode or the game's data could not be set up");
    for (auto _ : state) {
    }
    return;
  }
  Body(state);
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (allegro_init() != 0 || install_timer() != 0) return 1;
  music_register_type();  // the music entries of "zib.dat" need the engine's loader
  for (int i = 0; i < 2; i++) {
    const Mode &m = kModes[i];
    const std::string tag = "/" + std::to_string(m.w) + "x" + std::to_string(m.h) + "x" + std::to_string(m.depth);
    benchmark::RegisterBenchmark(("FullScreenBlit" + tag).c_str(), InMode<FullScreenBlit>, i);
    benchmark::RegisterBenchmark(("MatchFrame" + tag).c_str(), InMode<MatchFrame>, i);
    benchmark::RegisterBenchmark(("MenuFrame" + tag).c_str(), InMode<MenuFrame>, i);
    benchmark::RegisterBenchmark(("RealMatchLoop" + tag).c_str(), InMode<RealMatchLoop>, i)
        ->Iterations(1)
        ->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  if (current_mode >= 0) EndMode();
  benchmark::Shutdown();
  return 0;
}
END_OF_MAIN()
