// zibmod render as a user runs it: the WAV file it writes, where it stops, and what it does with
// refused files and bad arguments. Runs the built tool on files of the shared module corpus.
#include <dirent.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/loaders/builders.h"

namespace {

// A corpus file's path, or empty (the test skips) when the shared files are not there.
std::string corpus(const char *name) {
  const std::string dir = corpus_dir();
  if (dir.empty()) return "";
  const std::string path = dir + "/" + name;
  return std::ifstream(path).good() ? path : "";
}

struct ToolRun {
  int status;
  std::string output;  // stdout and stderr together
};

ToolRun zibmod(const std::string &args) {
  const std::string cmd = std::string(ZIB_ZIBMOD) + " " + args + " 2>&1";
  ToolRun r{-1, ""};
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

uint32_t le(const std::string &b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; i--) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The frames of a 44100 Hz 16-bit stereo PCM WAV file; -1 when it is anything else.
long wav_frames(const std::string &path, std::vector<int16_t> *pcm = nullptr) {
  std::ifstream f(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
      b.compare(36, 4, "data") != 0)
    return -1;
  if (le(b, 4, 4) != b.size() - 8 || le(b, 16, 4) != 16 || le(b, 20, 2) != 1 || le(b, 22, 2) != 2 ||
      le(b, 24, 4) != 44100 || le(b, 28, 4) != 44100 * 4 || le(b, 32, 2) != 4 || le(b, 34, 2) != 16 ||
      le(b, 40, 4) != b.size() - 44)
    return -1;
  if (pcm) {
    pcm->resize((b.size() - 44) / 2);
    std::memcpy(pcm->data(), b.data() + 44, pcm->size() * 2);
  }
  return static_cast<long>((b.size() - 44) / 4);
}

// Names in the working directory other than . and ..
std::vector<std::string> files_here() {
  std::vector<std::string> out;
  if (DIR *d = opendir(".")) {
    while (dirent *e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}

class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string &f : files_here()) std::remove(f.c_str());
  }
};

TEST_F(RenderTool, PlaysTheSongOnceAndStopsWhereTheWalkEnds) {
  const std::string mod = corpus("circuslinux-data__hiscreen.mod");
  if (mod.empty()) GTEST_SKIP() << "no module corpus";
  const ToolRun walk = zibmod("walk " + mod);
  ASSERT_EQ(walk.status, 0) << walk.output;
  const char *at = std::strstr(walk.output.c_str(), "\"duration_seconds\": ");
  ASSERT_NE(at, nullptr) << walk.output;
  const double seconds = std::atof(at + std::strlen("\"duration_seconds\": "));

  const ToolRun r = zibmod("render " + mod + " song.wav");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");  // a render this short shows no progress
  std::vector<int16_t> pcm;
  const long frames = wav_frames("song.wav", &pcm);
  ASSERT_GT(frames, 0);
  // The walk counts its ticks' intervals; the render mixes them: the same length within a tick.
  EXPECT_NEAR(frames, seconds * 44100, 882);
  // Music to the end: the last tenth of a second still sounds.
  int loud = 0;
  ASSERT_GE(pcm.size(), 8820u);
  for (size_t i = pcm.size() - 8820; i < pcm.size(); i++) loud = std::max(loud, std::abs(int{pcm[i]}));
  EXPECT_GT(loud, 1000);
  EXPECT_EQ(files_here(), std::vector<std::string>{"song.wav"});  // no temporary left behind
}

TEST_F(RenderTool, SecondsGiveExactlyThatLongAndLoopTheSong) {
  const std::string mod = corpus("circuslinux-data__hiscreen.mod");  // 7.68 s once through
  if (mod.empty()) GTEST_SKIP() << "no module corpus";
  const ToolRun r = zibmod("render --quiet " + mod + " long.wav --seconds 9.5");
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<int16_t> pcm;
  ASSERT_EQ(wav_frames("long.wav", &pcm), 418950);
  int loud = 0;  // past the first time through, the song has started again
  for (size_t i = 2 * 44100 * 8; i < 2 * 44100 * 9; i++) loud = std::max(loud, std::abs(int{pcm[i]}));
  EXPECT_GT(loud, 1000);
}

TEST_F(RenderTool, RefusedFilesExitOneWithTheLoadersMessageAndWriteNothing) {
  const std::string it = corpus("biniax2-data__biniax_common02.it");
  if (it.empty()) GTEST_SKIP() << "no module corpus";
  { std::ofstream("garbage.mod") << "not a module at all"; }
  { std::ofstream("keep.wav") << "an older file"; }
  // A file that cannot be read is named as such; one that loads badly gets the loader's message.
  const std::pair<std::string, std::string> cases[] = {
      {it, "zibmod: " + it + ": "},
      {"garbage.mod", "zibmod: garbage.mod: "},
      {"missing.xm", "zibmod: cannot open missing.xm: "}};
  for (const auto &[in, prefix] : cases) {
    const ToolRun r = zibmod("render " + in + " keep.wav");
    EXPECT_EQ(r.status, 1) << in;
    EXPECT_EQ(r.output.rfind(prefix, 0), 0u) << r.output;
    EXPECT_GT(r.output.size(), (prefix + "\n").size()) << "a message, not just the name";
  }
  const ToolRun it_run = zibmod("render " + it + " keep.wav");
  EXPECT_NE(it_run.output.find("IT"), std::string::npos) << it_run.output;
  std::ifstream keep("keep.wav");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keep), {}), "an older file");
  EXPECT_EQ(files_here().size(), 2u);
}

TEST_F(RenderTool, BadArgumentsExitTwoWithUsage) {
  const std::string mod = corpus("circuslinux-data__hiscreen.mod");
  if (mod.empty()) GTEST_SKIP() << "no module corpus";
  const std::string cases[] = {
      "render",
      "render " + mod,
      "render " + mod + " a.wav extra.wav",
      "render " + mod + " a.wav --seconds",
      "render " + mod + " a.wav --seconds 0",
      "render " + mod + " a.wav --seconds -3",
      "render " + mod + " a.wav --seconds 2x",
      "render " + mod + " a.wav --seconds nan",
      "render " + mod + " a.wav --seconds 1e9",  // beyond what a WAV file can hold
      "render " + mod + " a.wav --loud",
  };
  for (const std::string &c : cases) {
    const ToolRun r = zibmod(c);
    EXPECT_EQ(r.status, 2) << c;
    EXPECT_NE(r.output.find("usage: zibmod render"), std::string::npos) << c;
  }
  EXPECT_TRUE(files_here().empty());
}

TEST_F(RenderTool, UnwritableOutputIsAnErrorNotASilentSuccess) {
  const std::string mod = corpus("circuslinux-data__hiscreen.mod");
  if (mod.empty()) GTEST_SKIP() << "no module corpus";
  const ToolRun r = zibmod("render " + mod + " no/such/dir/out.wav");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("cannot write no/such/dir/out.wav"), std::string::npos) << r.output;
}

}  // namespace
