// music_install against Allegro's real sound driver (ALSA to a file sink under the headless
// wrapper, X display for SYSTEM_AUTODETECT).
#include <gtest/gtest.h>

#include "music/music.h"
#include "tests/support/real_sound.h"

namespace {

// Voices that can still be allocated (given back at once).
int free_voices(SAMPLE *probe) {
  int got[256];
  int n = 0;
  while (n < 256 && (got[n] = allocate_voice(probe)) >= 0) n++;
  for (int i = 0; i < n; i++) deallocate_voice(got[i]);
  return n;
}

TEST(Install, RealDriverVoiceLimitsAndSecondInstall) {
  ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0) << "needs an X display";
  ASSERT_EQ(install_timer(), 0);
  if (InstallRealSound(32) != 0) {
    allegro_exit();
    GTEST_SKIP() << "no digital sound driver: " << allegro_error;
  }
  SAMPLE *probe = create_sample(8, 0, 1000, 16);
  ASSERT_NE(probe, nullptr);
  const int before = free_voices(probe);
  EXPECT_EQ(music_install(0), -1);
  EXPECT_EQ(music_install(65), -1);
  EXPECT_EQ(free_voices(probe), before);  // refused installs reserve nothing
  ASSERT_EQ(music_install(16), 1);
  const int after = free_voices(probe);
  EXPECT_EQ(after, before - 16);
  EXPECT_EQ(music_install(8), 1);  // already installed: changes nothing
  EXPECT_EQ(free_voices(probe), after);
  music_remove();
  EXPECT_EQ(free_voices(probe), before);
  EXPECT_EQ(music_install(16), 1);  // again after a remove
  destroy_sample(probe);
  {
    DriverAllocations quiet;
    allegro_exit();  // runs music_remove through Allegro's exit list before sound goes away
  }
  EXPECT_EQ(music_install(0), -1);
}

}  // namespace
