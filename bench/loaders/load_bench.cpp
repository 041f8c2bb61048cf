// Load times of every file of the shared module corpus with our loaders, libxmp's
// xmp_load_module and libopenmpt's module creation, side by side in one run, and the peak heap
// of one load of ours next to the goal of twice the file's size plus 1 MB.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "music/music.h"
#include "tests/support/heap_peak.h"

namespace {

// name orders the files and labels their benchmarks, path is handed to the loaders, and bytes
// holds the whole file.
struct ModuleFile {
  std::string name, path;
  std::vector<char> bytes;
};

std::string corpus_dir() {
  const char *env = std::getenv("ZIB_SHARED_DIR");
  // The environment variable, with "/modules" appended, overrides the built-in ZIB_MODULES_DIR.
  return env ? std::string(env) + "/modules" : ZIB_MODULES_DIR;
}

std::vector<ModuleFile> corpus() {
  const std::string dir = corpus_dir();
  std::vector<ModuleFile> files;
  DIR *d = opendir(dir.c_str());
  // If the folder cannot be opened, d is null, the loop does not run and the list comes back
  // empty.
  for (dirent *e; d && (e = readdir(d));) {
    const std::string name = e->d_name;
    // This skips names starting with a dot (including "." and "..") and any name containing ".tsv"
    // or ".md".
    if (name[0] == '.' || name.find(".tsv") != std::string::npos || name.find(".md") != std::string::npos)
      continue;
    ModuleFile f{name, dir + "/" + name, {}};
    FILE *in = std::fopen(f.path.c_str(), "rb");
    if (!in) continue;
    char buf[65536];
    // The file is read in 64 KiB chunks, each appended to bytes.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) f.bytes.insert(f.bytes.end(), buf, buf + n);
    std::fclose(in);
    files.push_back(std::move(f));
  }
  if (d) closedir(d);
  // Sorting by name makes the registration order independent of the order readdir returns.
  std::sort(files.begin(), files.end(), [](const ModuleFile &a, const ModuleFile &b) { return a.name < b.name; });
  return files;
}

const std::vector<ModuleFile> &files() {
  // The corpus is read once, on the first call. The per-file benchmarks keep pointers into this
  // vector, which lives until the program exits.
  static const std::vector<ModuleFile> all = corpus();
  return all;
}

void load_ours(const ModuleFile &f) {
  ZODED *m = load_module(f.path.c_str());
  benchmark::DoNotOptimize(m);
  music_destroy(m);
}

void load_xmp(xmp_context ctx, const ModuleFile &f) {
  // The module is released only when xmp_load_module returned 0 (success).
  if (xmp_load_module(ctx, f.path.c_str()) == 0) xmp_release_module(ctx);
}

void load_openmpt(const ModuleFile &f) {
  // libopenmpt reads from memory: the file is read first, as our loaders and libxmp do.
  FILE *in = std::fopen(f.path.c_str(), "rb");
  // The buffer is sized from the earlier read, and the file is read again on each call so the read
  // cost is timed, as with the other loaders.
  std::vector<char> bytes(f.bytes.size());
  if (in) {
    benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
  }
  // The null arguments give no log or error callbacks, no error outputs and no initial ctls.
  openmpt_module *m = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                         nullptr, nullptr, nullptr, nullptr, nullptr);
  if (m) openmpt_module_destroy(m);
}

void BM_AllOurs(benchmark::State &state) {
  for (auto _ : state)
    for (const ModuleFile &f : files()) load_ours(f);
  // Dividing by files gives a per-file time. For example, 120 ms over 40 files is 3 ms each.
  state.counters["files"] = static_cast<double>(files().size());
}

void BM_AllLibxmp(benchmark::State &state) {
  // One context is created per benchmark and reused for every load.
  xmp_context ctx = xmp_create_context();
  for (auto _ : state)
    for (const ModuleFile &f : files()) load_xmp(ctx, f);
  xmp_free_context(ctx);
  state.counters["files"] = static_cast<double>(files().size());
}

void BM_AllLibopenmpt(benchmark::State &state) {
  for (auto _ : state)
    for (const ModuleFile &f : files()) load_openmpt(f);
  state.counters["files"] = static_cast<double>(files().size());
}

void BM_FileOurs(benchmark::State &state, const ModuleFile *f) {
  for (auto _ : state) load_ours(*f);
  state.counters["bytes"] = static_cast<double>(f->bytes.size());
  // The peak is measured on one extra load, outside the timed loop.
  if (heap_peak_available()) {
    const double peak = static_cast<double>(heap_peak_of([f] { load_ours(*f); }));
    // For example, a 300,000-byte file gives a goal of 600,000 + 1,048,576 = 1,648,576 bytes.
    const double goal = 2.0 * static_cast<double>(f->bytes.size()) + 1024.0 * 1024.0;
    state.counters["peak_heap"] = peak;
    state.counters["heap_goal"] = goal;
    state.counters["within_goal"] = peak <= goal ? 1 : 0;
  }
}

void BM_FileLibxmp(benchmark::State &state, const ModuleFile *f) {
  xmp_context ctx = xmp_create_context();
  for (auto _ : state) load_xmp(ctx, *f);
  xmp_free_context(ctx);
}

}  // namespace

int main(int argc, char **argv) {
  // Allegro is started with no system driver, since only loading is measured.
  install_allegro(SYSTEM_NONE, &errno, atexit);
  // Without the corpus every figure would be a loop over nothing: say so and fail instead.
  if (files().empty()) {
    // The folder is opened again to tell a missing folder, reported through errno from opendir,
    // apart from one with no module files.
    DIR *d = opendir(corpus_dir().c_str());
    const std::string why = d ? "it holds no module files" : std::strerror(errno);
    if (d) closedir(d);
    std::fprintf(stderr,
                 "loaders_bench: no module corpus in %s: %s\n"
                 "loaders_bench: set ZIB_SHARED_DIR to the folder whose modules/ holds the corpus\n",
                 corpus_dir().c_str(), why.c_str());
    return 1;
  }
  benchmark::RegisterBenchmark("load_all/ours", BM_AllOurs)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("load_all/libxmp", BM_AllLibxmp)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("load_all/libopenmpt", BM_AllLibopenmpt)->Unit(benchmark::kMillisecond);
  // Each benchmark gets a pointer to its element of the static corpus vector, so the pointer stays
  // valid for the whole run.
  for (const ModuleFile &f : files()) {
    benchmark::RegisterBenchmark(("load/" + f.name + "/ours").c_str(), BM_FileOurs, &f)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("load/" + f.name + "/libxmp").c_str(), BM_FileLibxmp, &f)
        ->Unit(benchmark::kMicrosecond);
  }
  // Initialize comes after registration, so command-line options such as a filter apply to every
  // benchmark registered here.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
