// Costs of the toolkit's per-frame work, each also given as a multiple of one full-screen blit
// measured in the same run and mode (column x_blit).
#include "gui/vx.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

// kModes is indexed by state.range(0), which the Modes helper below sets to 0 and 1.
struct Mode { int w, h, depth; };
constexpr Mode kModes[] = {{800, 600, 16}, {1920, 1080, 32}};
// A value of -1 means no mode has been set, so the first UseMode call always sets one up.
int current_mode = -1;
double blit_ns = 0;  // one full-screen blit in the current mode

// Only differences of this value are used, so the steady clock's epoch does not matter.
double NowNs() {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A mode is changed only when the index differs from the current one. A change shuts the toolkit
// down, sets the new mode, starts the toolkit again and re-measures blit_ns, so every ratio is
// against a blit in that same mode.
bool UseMode(int index) {
  if (index == current_mode) return true;
  // A non-null VX_DoubleBuffer is taken as the sign that the toolkit is running.
  if (VX_DoubleBuffer) VX_Shutdown();
  const Mode &m = kModes[index];
  set_color_depth(m.depth);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, m.w, m.h, 0, 0) != 0) return false;
  if (!VX_Init(30)) return false;
  current_mode = index;
  // The yardstick: the copy every frame ends with.
  for (int i = 0; i < 20; i++) blit(VX_DoubleBuffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  // The 20 blits above are untimed warm-up. The average over these 200 is the yardstick.
  const int n = 200;
  const double start = NowNs();
  for (int i = 0; i < n; i++) blit(VX_DoubleBuffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  // For example, 200 blits taking 100 ms give blit_ns = 500,000 and blit_us = 500.
  blit_ns = (NowNs() - start) / n;
  return true;
}

template <typename Body>
void Measure(benchmark::State &state, Body body) {
  if (!UseMode(static_cast<int>(state.range(0)))) {
    state.SkipWithError("graphics mode not available");
    return;
  }
  // The whole loop is timed by hand with NowNs so the per-iteration figure and blit_ns come from
  // the same clock.
  const double start = NowNs();
  for (auto _ : state) body();
  const double per_iteration = (NowNs() - start) / static_cast<double>(state.iterations());
  // For example, 1.5 ms per iteration against a 0.5 ms blit gives x_blit = 3.
  state.counters["x_blit"] = per_iteration / blit_ns;
  state.counters["blit_us"] = blit_ns / 1000;
  state.SetLabel(std::to_string(kModes[current_mode].w) + "x" + std::to_string(kModes[current_mode].h) + "x" +
                 std::to_string(kModes[current_mode].depth));
}

void FullScreenBlit(benchmark::State &state) {
  Measure(state, [] { blit(VX_DoubleBuffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H); });
}

void PresentWithArrowAndHint(benchmark::State &state) {
  // The pointer is centred so the arrow and the hint, drawn at (20, 38) from the pointer, fall
  // well inside the screen.
  mouse_x = SCREEN_W / 2;
  mouse_y = SCREEN_H / 2;
  Measure(state, [] {
    VX_ShowHint(mouse_x + 20, mouse_y + 38, "%s - [%s]", "Single Player", "ENTER");
    VX_Present(POINTER_ARROW, nullptr);
  });
}

void Shadow64At37(benchmark::State &state) {
  BITMAP *sprite = nullptr;
  Measure(state, [&] {
    // The sprite is created inside the body, after UseMode has set the mode, so it takes that
    // mode's colour depth. It is created only on the first iteration.
    if (!sprite) {
      sprite = create_bitmap(64, 64);
      // The sprite is a red disc of radius 28 on a background of the toolkit's mask colour.
      clear_to_color(sprite, VX_ColMask);
      circlefill(sprite, 32, 32, 28, makecol(200, 40, 40));
    }
    VX_DrawShadow(VX_DoubleBuffer, sprite, 100, 100, 37);
  });
  // The sprite is still null here if the mode could not be set.
  if (sprite) destroy_bitmap(sprite);
}

void FillTrans400x40(benchmark::State &state) {
  // The inclusive corners 10..409 and 10..49 make the 400 x 40 area the name gives.
  Measure(state, [] { VX_FillTrans(VX_DoubleBuffer, 10, 10, 409, 49, VX_ColDim); });
}

// Each benchmark runs once per mode index and reports in microseconds.
void Modes(benchmark::internal::Benchmark *b) { b->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond); }
BENCHMARK(FullScreenBlit)->Apply(Modes);
BENCHMARK(PresentWithArrowAndHint)->Apply(Modes);
BENCHMARK(Shadow64At37)->Apply(Modes);
BENCHMARK(FillTrans400x40)->Apply(Modes);

}  // namespace

int main(int argc, char **argv) {
  if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0 || install_timer() != 0) {
    std::fprintf(stderr, "needs an X display\n");
    return 1;
  }
  // A logged failure would end in a blocking message box at shutdown; print it instead.
  system_driver->message = [](const char *text) { std::fprintf(stderr, "%s\n", text); };
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // This shuts down the toolkit left running by the last mode used.
  if (VX_DoubleBuffer) VX_Shutdown();
  return 0;
}
