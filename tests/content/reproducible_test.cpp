// The content is generated, not stored: two independent runs of the generators and the packer
// must give byte-identical files, and the same bytes as the build put beside the game.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "content_paths.h"

namespace {

std::string Quote(const std::string &s) { return "'" + s + "'"; }

bool Run(const std::string &cmd) { return std::system((cmd + " >/dev/null").c_str()) == 0; }

std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Replace(std::string s, const std::string &from, const std::string &to) {
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Generates and packs everything into `dir`; returns the datafiles' paths by name.
std::map<std::string, std::string> BuildInto(const std::string &dir) {
  const std::string art = dir + "/art", sound = dir + "/sound";
  EXPECT_TRUE(Run("rm -rf " + Quote(dir)));  // nothing left from an earlier run may stand in
  mkdir(dir.c_str(), 0755);
  mkdir(art.c_str(), 0755);
  mkdir(sound.c_str(), 0755);
  EXPECT_TRUE(Run(Quote(content::kGenArt) + " " + Quote(art)));
  EXPECT_TRUE(Run(Quote(content::kGenFont) + " " + Quote(content::kFontFile) + " " + Quote(art + "/font.bmp")));
  EXPECT_TRUE(Run(Quote(content::kGenSfx) + " " + Quote(sound)));
  for (const char *theme : content::kThemes) {
    const std::string xm = sound + "/" + theme + ".xm";
    EXPECT_TRUE(Run(Quote(content::kGenMusic) + " " + Quote(std::string(content::kDataSource) + "/music/" + theme + ".score") +
                    " " + Quote(xm)));
    if (content::kZibmod) {
      EXPECT_TRUE(Run(Quote(content::kZibmod) + " convert " + Quote(xm) + " " + Quote(sound + "/" + theme + ".vxm")));
    }
  }
  std::map<std::string, std::string> packs;
  for (const auto &[datafile, entry] : content::kEntries) {
    std::string &cmd = packs[datafile];
    if (cmd.empty()) cmd = Quote(std::string(content::kDataSource) + "/pack-datafile") + " " + Quote(dir + "/" + datafile);
    cmd += " " + Quote(Replace(Replace(entry, content::kArtDir, art), content::kSoundDir, sound));
  }
  std::map<std::string, std::string> out;
  for (const auto &[datafile, cmd] : packs) {
    EXPECT_TRUE(Run(cmd)) << cmd;
    out[datafile] = dir + "/" + datafile;
  }
  return out;
}

TEST(Reproducible, TwoBuildsGiveIdenticalDatafilesEqualToTheShippedOnes) {
  const auto a = BuildInto("build_a");
  const auto b = BuildInto("build_b");
  ASSERT_EQ(a.size(), 2u);
  for (const auto &[name, path] : a) {
    SCOPED_TRACE(name);
    const std::string bytes = Slurp(path);
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_TRUE(bytes == Slurp(b.at(name))) << "two runs differ";
    EXPECT_TRUE(bytes == Slurp(std::string(content::kRunDir) + "/" + name)) << "the build's copy differs";
  }
  // The XM sources are kept for other players; they must be stable too.
  for (const char *theme : content::kThemes) {
    const std::string xm = std::string("/sound/") + theme + ".xm";
    EXPECT_TRUE(Slurp("build_a" + xm) == Slurp("build_b" + xm)) << theme;
  }
}

}  // namespace
