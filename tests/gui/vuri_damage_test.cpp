// Every cut of the real vuri.dat, and many seeded corruptions of it, handed to VX_Init in a child
// process each: no case may crash, VX_Init succeeds, and every pointer that does not load is
// logged as missing and replaced by the yellow square.
#include "gui/core_internal.h"
#include "gui/vx.h"
#include "datafile_walk_fixture.h"
#include "gui_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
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

// What a child's wait status says: "" when it exited with 0.
std::string Outcome(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status)) return "did not exit";
  return WEXITSTATUS(status) == 0 ? "" : "exit status " + std::to_string(WEXITSTATUS(status));
}

// Writes `bytes` as vuri.dat in `dir` and starts one case there in a child; returns its pid, or
// -1. VX_Init reads vuri.dat and writes vxuierr.log where it runs, so children that run side by
// side each have a directory of their own.
pid_t Start(const std::string &dir, const std::vector<unsigned char> &bytes, bool expect_all_missing) {
  if (!vxtest::WriteBytes((dir + "/vuri.dat").c_str(), bytes)) return -1;
  std::fflush(nullptr);
  const pid_t pid = fork();
  // _exit: the child shares the parent's X connection and must not run Allegro's exit code.
  // A case that hangs (a walk looping on a bad count) ends by SIGALRM and is named as failing.
  if (pid == 0) {
    alarm(20);
    _exit(chdir(dir.c_str()) == 0 ? RunCase(expect_all_missing) : 8);
  }
  return pid;
}

// Runs one case in the working directory and waits for it.
std::string Fork(const std::vector<unsigned char> &bytes, bool expect_all_missing) {
  const pid_t pid = Start(".", bytes, expect_all_missing);
  if (pid < 0) return "cannot start the case";
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return "lost the child";
  return Outcome(status);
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

struct Case {
  std::string what;
  std::vector<unsigned char> bytes;
};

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
  // Runs `count` cases, two children at a time, each case made by `make` just before its child
  // starts; reports the first few failures with what made them. Making them one at a time keeps
  // the parent small: every fork copies its page tables, and holding every cut of the file at
  // once (60 MB) made each case cost about twice as much.
  void Sweep(size_t count, const std::function<Case(size_t)> &make, bool all_missing) {
    struct Slot {
      std::string dir;
      pid_t pid = 0;
      std::string what;
    } slots[2] = {{"slot0", 0, ""}, {"slot1", 0, ""}};
    int failures = 0;
    auto note = [&](const std::string &what, const std::string &outcome) {
      if (!outcome.empty() && ++failures <= 10) ADD_FAILURE() << what << ": " << outcome;
    };
    // Waits for any running child and frees its slot.
    auto reap = [&]() {
      int status = 0;
      const pid_t pid = waitpid(-1, &status, 0);
      for (Slot &s : slots) {
        if (pid > 0 && s.pid == pid) {
          note(s.what, Outcome(status));
          s.pid = 0;
          return;
        }
      }
      for (Slot &s : slots) {  // nothing left to wait for: the running cases are lost
        if (s.pid > 0) note(s.what, "lost the child");
        s.pid = 0;
      }
    };
    for (Slot &s : slots) mkdir(s.dir.c_str(), 0755);
    for (size_t i = 0; i < count; i++) {
      Slot *free = nullptr;
      while (!free) {
        for (Slot &s : slots)
          if (s.pid == 0 && !free) free = &s;
        if (!free) reap();
      }
      Case c = make(i);
      free->what = std::move(c.what);
      free->pid = Start(free->dir, c.bytes, all_missing);
      if (free->pid < 0) {
        note(free->what, "cannot start the case");
        free->pid = 0;
      }
    }
    while (slots[0].pid > 0 || slots[1].pid > 0) reap();
    for (Slot &s : slots) {
      std::remove((s.dir + "/vuri.dat").c_str());
      std::remove((s.dir + "/vxuierr.log").c_str());
      rmdir(s.dir.c_str());
    }
    EXPECT_EQ(0, failures) << "of " << count << " cases";
  }
  std::vector<unsigned char> intact_;
};

TEST_F(VuriDamage, TheIntactFileLoadsEveryPointer) {
  EXPECT_EQ("", Fork(intact_, false));
  EXPECT_FALSE(std::ifstream("vxuierr.log").good());
}

TEST_F(VuriDamage, EveryCutCountsAsMissing) {
  Sweep(
      intact_.size(),
      [&](size_t cut) {
        return Case{"cut at " + std::to_string(cut), std::vector<unsigned char>(intact_.begin(), intact_.begin() + cut)};
      },
      true);
}

TEST_F(VuriDamage, CutsOfTheFilePackedAsAWholeCountMissing) {
  ASSERT_TRUE(vxtest::WriteBytes("packed.dat", intact_));
  ASSERT_EQ(0, std::system("dat -c2 -s1 packed.dat >/dev/null"));
  const std::vector<unsigned char> packed = ReadBytes("packed.dat");
  std::remove("packed.dat");
  ASSERT_EQ('!', packed.at(3));
  EXPECT_EQ("", Fork(packed, false));
  // Every fifth cut, and every one of the last 64 bytes, where the final objects end.
  std::vector<size_t> cuts;
  for (size_t cut = 0; cut < packed.size(); cut += cut + 64 < packed.size() ? 5 : 1) cuts.push_back(cut);
  Sweep(
      cuts.size(),
      [&](size_t i) {
        return Case{"packed, cut at " + std::to_string(cuts[i]),
                    std::vector<unsigned char>(packed.begin(), packed.begin() + cuts[i])};
      },
      true);
}

TEST_F(VuriDamage, SeededCorruptionsNeverCrash) {
  const std::vector<Field> fields = LayoutFields(intact_);
  ASSERT_GT(fields.size(), 40u);  // eleven objects' worth of sizes and headers
  Sweep(
      1500,
      [&](size_t i) {
        const unsigned seed = static_cast<unsigned>(i) + 1;
        return Case{"seed " + std::to_string(seed), Corrupt(intact_, fields, seed)};
      },
      false);
}

}  // namespace
