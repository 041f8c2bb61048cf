// Per-frame cost of a toolbar and of a full-screen document list, and the cost of loading help
// texts into the viewer's list: the 20,000-line load should stay near-linear in the line count.
#include "gui/vx.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 800, kHeight = 600;

// A help text of about 50 characters per line: 20,000 lines make a megabyte.
std::string HelpText(int lines) {
  std::string text;
  for (int i = 0; i < lines; i++)
    text += "Line " + std::to_string(i) + ": steer with the arrow keys and grab the target.\n";
  return text;
}

std::string WriteHelpFile(int lines) {
  const std::string path = "bench-help-" + std::to_string(lines) + ".txt";
  FILE *f = std::fopen(path.c_str(), "w");
  const std::string text = HelpText(lines);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

// The viewer's list box on an 800 x 600 screen.
void CreateViewerList(VX_ListBox *l) {
  const int th = text_height(font);
  VX_CreateListBox(l, 5, th + 26, SCREEN_W - 10, (SCREEN_H - (th + 26)) / (th + 1));
  l->selectable = 0;
}

void BM_DoToolbarThreeButtons(benchmark::State &state) {
  VX_Toolbar t;
  VX_CreateToolbar(&t, 100, 100, 0);
  VX_AddToolbarButton(&t, "Yes", nullptr, KEY_Y);
  VX_AddToolbarButton(&t, "No", nullptr, KEY_N);
  VX_AddToolbarButton(&t, "Cancel", nullptr, KEY_ESC);
  VX_SetToolbarCaption(&t, "%s", "Three buttons");
  mouse_x = mouse_y = 500;
  for (auto _ : state) benchmark::DoNotOptimize(VX_DoToolbar(&t));
  VX_DestroyToolbar(&t);
}
BENCHMARK(BM_DoToolbarThreeButtons);

void BM_DoListBoxFullViewer(benchmark::State &state) {
  VX_ListBox l;
  CreateViewerList(&l);
  VX_AddTextToListBox(&l, HelpText(1000).c_str());
  mouse_x = mouse_y = 0;
  for (auto _ : state) {
    VX_DoListBox(VX_DoubleBuffer, &l);
    benchmark::ClobberMemory();
  }
  state.counters["rows"] = l.rows;
  VX_DestroyListBox(&l);
}
BENCHMARK(BM_DoListBoxFullViewer);

void BM_LoadHelpIntoViewer(benchmark::State &state) {
  const std::string path = WriteHelpFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    VX_ListBox l;
    CreateViewerList(&l);
    if (!VX_LoadFileToListBox(&l, path.c_str())) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(l.count);
    VX_DestroyListBox(&l);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadHelpIntoViewer)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The toolkit's shutdown notice must not stop the run with a message box.
void PrintMessage(const char *text) { std::fprintf(stderr, "%s\n", text); }

}  // namespace

int main(int argc, char **argv) {
  if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) return 1;
  install_timer();
  set_color_depth(32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, kWidth, kHeight, 0, 0) != 0) {
    std::fprintf(stderr, "needs an X display: %s\n", allegro_error);
    return 1;
  }
  system_driver->message = PrintMessage;
  if (!VX_Init(30)) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  VX_ClearHints();
  VX_Shutdown();
  allegro_exit();
  return 0;
}
