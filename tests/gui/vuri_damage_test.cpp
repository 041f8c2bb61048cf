// Every cut of the real vuri.dat, and many seeded corruptions of it, handed to VX_Init in a child
// process each: no case may crash, VX_Init succeeds, and every pointer that does not load is
// logged as missing and replaced by the yellow square.
#include "gui/core_internal.h"
#include "gui/vx.h"
#include "datafile_walk_fixture.h"
#include "gui_env.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

// Forks copy the parent's memory maps: a small quarantine keeps them cheap under the address
// sanitizer, over thousands of cases.
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=8"; }

namespace {

// The window is set up without Allegro's timer: its thread would not survive fork, so each child
// starts a timer of its own.
class ForkableWindow : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(0, install_allegro(SYSTEM_AUTODETECT, &errno, atexit)) << "needs an X display";
    set_color_depth(32);
    ASSERT_EQ(0, set_gfx_mode(GFX_AUTODETECT_WINDOWED, 64, 48, 0, 0)) << allegro_error;
    system_driver->message = vxtest::CaptureMessage;
    const time_t now = std::time(nullptr);
    std::ctime(&now);  // reads the time zone once here rather than in every child
  }
  void TearDown() override { allegro_exit(); }
};

::testing::Environment *const window_env = ::testing::AddGlobalTestEnvironment(new ForkableWindow);

constexpr const char *kPointers[] = {"_bmp_mouse", "vert", "horiz", "move"};

std::vector<unsigned char> ReadBytes(const char *path) {
  std::vector<unsigned char> bytes;
  if (FILE *f = std::fopen(path, "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
  }
  return bytes;
}

bool IsFallback(BITMAP *b) {
  const int yellow = makecol(255, 255, 0);
  return b->w == 10 && b->h == 10 && getpixel(b, 0, 0) == yellow && getpixel(b, 9, 9) == yellow;
}

// The child's side of one case: the exit status says what went wrong (0: nothing).
int RunCase(bool expect_all_missing) {
  std::remove("vxuierr.log");
  if (install_timer() != 0) return 9;
  if (VX_Init(30) != 1) return 10;
  const std::string log = vxtest::ReadFile("vxuierr.log");
  int missing = 0;
  for (int kind = 0; kind < 4; kind++) {
    const std::string record =
        std::string(">VX_Init: Unable to load mouse pointer entry from datafile (") + kPointers[kind] + ")\n\n";
    const bool logged = log.find(record) != std::string::npos;
    BITMAP *b = vx_pointer_bitmap(kind);
    if (!b) return 11;
    if (logged != IsFallback(b)) return 12;  // a square without a record, or a record without one
    missing += logged;
  }
  if (vxtest::LogRecords() != missing) return 13;
  if (expect_all_missing && missing != 4) return 14;
  VX_Shutdown();
  return 0;
}

// Writes `bytes` as vuri.dat and runs one case in a child; returns its exit status, or a text
// for a child that did not exit normally.
std::string Fork(const std::vector<unsigned char> &bytes, bool expect_all_missing) {
  if (!vxtest::WriteBytes("vuri.dat", bytes)) return "cannot write vuri.dat";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  // _exit: the child shares the parent's X connection and must not run Allegro's exit code.
  if (pid == 0) _exit(RunCase(expect_all_missing));
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return "lost the child";
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status)) return "did not exit";
  return WEXITSTATUS(status) == 0 ? "" : "exit status " + std::to_string(WEXITSTATUS(status));
}

// Offsets of the fields a corruption aims at: counts, property and chunk sizes, image headers.
struct Field {
  size_t at;
  int width;  // 2 or 4 bytes
};

std::vector<Field> LayoutFields(const std::vector<unsigned char> &d) {
  auto be = [&](size_t at) {
    return static_cast<long>((static_cast<unsigned long>(d[at]) << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3]);
  };
  std::vector<Field> fields = {{8, 4}};
  size_t at = 12;
  for (long entry = 0; entry < be(8) && at + 12 <= d.size(); entry++) {
    while (be(at) == DAT_PROPERTY) {
      fields.push_back({at + 8, 4});
      at += 12 + be(at + 8);
    }
    fields.push_back({at + 4, 4});
    fields.push_back({at + 8, 4});
    for (size_t word = 0; word < 3; word++) fields.push_back({at + 12 + 2 * word, 2});
    at += 12 + be(at + 4);
  }
  return fields;
}

std::vector<unsigned char> Corrupt(std::vector<unsigned char> d, const std::vector<Field> &fields, unsigned seed) {
  std::mt19937 rng(seed);
  const int mutations = 1 + rng() % 3;
  for (int m = 0; m < mutations; m++) {
    if (rng() % 2) {
      d[rng() % d.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
      continue;
    }
    const Field f = fields[rng() % fields.size()];
    if (f.at + f.width > d.size()) continue;
    long old = 0;
    for (int i = 0; i < f.width; i++) old = (old << 8) | d[f.at + i];
    const long values[] = {0, 1, -1, 0x7fffffff, static_cast<long>(0x80000000u), old + 1, old - 1, old * 2,
                           0xffff, 0x8000, static_cast<long>(rng())};
    const long v = values[rng() % (sizeof values / sizeof values[0])];
    for (int i = 0; i < f.width; i++) d[f.at + i] = static_cast<unsigned char>(v >> (8 * (f.width - 1 - i)));
  }
  return d;
}

class VuriDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::remove("vxlocal.dat");
    intact_ = ReadBytes(ZIB_VURI_DAT);
    ASSERT_GT(intact_.size(), 100u) << "the build makes " ZIB_VURI_DAT;
  }
  void TearDown() override {
    std::remove("vuri.dat");
    std::remove("vxuierr.log");
  }
  // Runs every case; reports the first few failures with what made them.
  void Sweep(const std::vector<std::pair<std::string, std::vector<unsigned char>>> &cases, bool all_missing) {
    int failures = 0;
    for (const auto &[what, bytes] : cases) {
      const std::string outcome = Fork(bytes, all_missing);
      if (!outcome.empty() && ++failures <= 10) ADD_FAILURE() << what << ": " << outcome;
    }
    EXPECT_EQ(0, failures) << "of " << cases.size() << " cases";
  }
  std::vector<unsigned char> intact_;
};

TEST_F(VuriDamage, TheIntactFileLoadsEveryPointer) {
  EXPECT_EQ("", Fork(intact_, false));
  EXPECT_FALSE(std::ifstream("vxuierr.log").good());
}

TEST_F(VuriDamage, EveryCutCountsAsMissing) {
  std::vector<std::pair<std::string, std::vector<unsigned char>>> cases;
  for (size_t cut = 0; cut < intact_.size(); cut++)
    cases.push_back({"cut at " + std::to_string(cut), std::vector<unsigned char>(intact_.begin(), intact_.begin() + cut)});
  Sweep(cases, true);
}

TEST_F(VuriDamage, CutsOfTheFilePackedAsAWholeCountMissing) {
  ASSERT_TRUE(vxtest::WriteBytes("packed.dat", intact_));
  ASSERT_EQ(0, std::system("dat -c2 -s1 packed.dat >/dev/null"));
  const std::vector<unsigned char> packed = ReadBytes("packed.dat");
  std::remove("packed.dat");
  ASSERT_EQ('!', packed.at(3));
  EXPECT_EQ("", Fork(packed, false));
  std::vector<std::pair<std::string, std::vector<unsigned char>>> cases;
  // Every fifth cut, and every one of the last 64 bytes, where the final objects end.
  for (size_t cut = 0; cut < packed.size(); cut += cut + 64 < packed.size() ? 5 : 1)
    cases.push_back({"packed, cut at " + std::to_string(cut), std::vector<unsigned char>(packed.begin(), packed.begin() + cut)});
  Sweep(cases, true);
}

TEST_F(VuriDamage, SeededCorruptionsNeverCrash) {
  const std::vector<Field> fields = LayoutFields(intact_);
  ASSERT_GT(fields.size(), 40u);  // eleven objects' worth of sizes and headers
  std::vector<std::pair<std::string, std::vector<unsigned char>>> cases;
  for (unsigned seed = 1; seed <= 1500; seed++)
    cases.push_back({"seed " + std::to_string(seed), Corrupt(intact_, fields, seed)});
  Sweep(cases, false);
}

}  // namespace
