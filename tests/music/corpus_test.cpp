// Every module of the shared corpus that loads plays up to 20000 ticks (about 400 s: most songs
// to their end) through the real player with silent voices. The player must stay inside its
// tables on real music (ASan and UBSan watch every access) and keep a sane timer.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "music/inspect.h"
#include "music/music.h"
#include "music/voice.h"

namespace {

std::vector<std::string> corpus_files() {
  std::vector<std::string> files;
  const char *shared = std::getenv("ZIB_SHARED_DIR");
  const std::string dir = std::string(shared ? shared : "/work/shared") + "/modules";
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name[0] == '.' || name.size() < 4 || name.substr(name.size() - 4) == ".tsv" ||
          name.substr(name.size() - 3) == ".md")
        continue;
      files.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  return files;
}

TEST(Corpus, EveryLoadableModulePlaysInBounds) {
  const std::vector<std::string> files = corpus_files();
  if (files.empty()) GTEST_SKIP() << "no module corpus";
  ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);  // packfiles need Allegro up
  music_set_voice_ops(music_silent_voice_ops());
  ASSERT_EQ(music_install(32), 1);
  int played = 0;
  for (const std::string &path : files) {
    ZODED *m = load_module(path.c_str());
    if (!m) continue;  // refused formats (IT) are the loaders' tests' business
    SCOPED_TRACE(path);
    music_play(m, 0);
    int t = 0;
    for (; t < 20000 && music_is_playing(); t++) {
      music_tick();
      ASSERT_GT(music_timer_interval(), 0);
      ASSERT_GE(music_current_row(), 0);
    }
    played++;
    music_destroy(m);
  }
  EXPECT_GT(played, 40);
  music_remove();
  music_set_voice_ops(nullptr);
}

}  // namespace
