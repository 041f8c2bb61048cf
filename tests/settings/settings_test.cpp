/*
 * Tests the loading and saving of the game's settings file through LoadSettings and SaveSettings,
 * which read and fill the shared Settings struct. Allegro is installed once for the whole test
 * binary, and each test starts with no settings file and Settings reset to GameSettings{}. The
 * tests cover the defaults for a missing file, the written layout, round trips, the range check on
 * key codes, values passed through unchecked, keeping the player's own lines, and the stderr
 * message and return value of a save that cannot be written.
 */
#include "game/settings.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Installed with SYSTEM_NONE before the first test and exited after the last, so every test runs
// with Allegro set up but without any display or input driver.
class Environment : public ::testing::Environment {
  void SetUp() override { ASSERT_EQ(0, install_allegro(SYSTEM_NONE, &errno, atexit)); }
  void TearDown() override { allegro_exit(); }
};
::testing::Environment *const env = ::testing::AddGlobalTestEnvironment(new Environment);

// The temporary stream is destroyed at the end of the statement, which closes and flushes the file
// before the caller's LoadSettings reads it.
void WriteIni(const std::string &text) {
  std::ofstream(SETTINGS_FILE) << text;
}

std::string ReadIni() {
  std::ifstream in(SETTINGS_FILE);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Resetting both the file and the struct keeps one test's saved values or leftover file from
// reaching the next.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::remove(SETTINGS_FILE);
    Settings = GameSettings{};
  }
  void TearDown() override { std::remove(SETTINGS_FILE); }
};

TEST_F(SettingsFile, MissingFileGivesTheDefaultsAndSavingWritesAllEighteenKeys) {
  LoadSettings();
  EXPECT_EQ(800, Settings.ScreenWidth);
  EXPECT_EQ(600, Settings.ScreenHeight);
  EXPECT_EQ(16, Settings.bpp);
  EXPECT_EQ(0, Settings.window);
  EXPECT_EQ(192, Settings.SoundVolume);
  EXPECT_EQ(64, Settings.MusicVolume);
  const int single[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
  const int p1[] = {KEY_W, KEY_S, KEY_A, KEY_D};
  for (int i = 0; i < KEY_ROW_COUNT; i++) {
    EXPECT_EQ(single[i], Settings.SingleKeys[i]);
    EXPECT_EQ(p1[i], Settings.Player1Keys[i]);
    EXPECT_EQ(single[i], Settings.Player2Keys[i]);
  }

  SaveSettings();
  const std::string ini = ReadIni();
  const char *expected[] = {"[video]", "ScreenWidth = 800", "ScreenHeight = 600", "bpp = 16", "window = 0",
                            "[sound]", "SoundVolume = 192", "MusicVolume = 64",
                            "[SingleKeys]", "up = 84", "down = 85", "left = 82", "right = 83",
                            "[Player1Keys]", "up = 23", "down = 19", "left = 1", "right = 4",
                            "[Player2Keys]", "up = 84", "down = 85", "left = 82", "right = 83"};
  // Each search starts one past the previous match, so the lines must come in this order while
  // other text may lie between them; the repeated "up = 84" is therefore found under [SingleKeys]
  // and again under [Player2Keys].
  size_t at = 0;
  for (const char *line : expected) {
    const size_t found = ini.find(line, at);
    ASSERT_NE(std::string::npos, found) << line << " after offset " << at << " in\n" << ini;
    at = found + 1;
  }
}

TEST_F(SettingsFile, ValuesRoundTripAndTheSameKeyNameIsIndependentPerSection) {
  WriteIni("[video]\nScreenWidth = 640\nScreenHeight = 480\nbpp = 32\nwindow = 1\n"
           "[sound]\nSoundVolume = 0\nMusicVolume = 255\n"
           "[SingleKeys]\nup = 10\n[Player1Keys]\nup = 11\n[Player2Keys]\nup = 12\n");
  LoadSettings();
  EXPECT_EQ(640, Settings.ScreenWidth);
  EXPECT_EQ(480, Settings.ScreenHeight);
  EXPECT_EQ(32, Settings.bpp);
  EXPECT_EQ(1, Settings.window);
  EXPECT_EQ(0, Settings.SoundVolume);
  EXPECT_EQ(255, Settings.MusicVolume);
  EXPECT_EQ(10, Settings.SingleKeys[KEY_ROW_UP]);
  EXPECT_EQ(11, Settings.Player1Keys[KEY_ROW_UP]);
  EXPECT_EQ(12, Settings.Player2Keys[KEY_ROW_UP]);
  EXPECT_EQ(KEY_DOWN, Settings.Player2Keys[KEY_ROW_DOWN]);

  // The values loaded from the file are saved, then read back into a reset struct, and the two
  // copies are compared byte for byte.
  const GameSettings loaded = Settings;
  SaveSettings();
  Settings = GameSettings{};
  LoadSettings();
  EXPECT_EQ(0, std::memcmp(&loaded, &Settings, sizeof Settings));
}

TEST_F(SettingsFile, KeyCodesOutsideTheScanCodeRangeFallBackToTheirDefaults) {
  struct Case { const char *value; int expected; };
  // 0, negative, too-large and non-numeric values all give the default; 126 is expected to be kept
  // only when it is below KEY_MAX.
  const Case cases[] = {
      {"0", KEY_UP}, {"-3", KEY_UP}, {"500", KEY_UP}, {"abc", KEY_UP},
      {"1", 1}, {"126", KEY_MAX - 1 >= 126 ? 126 : KEY_UP},
  };
  for (const Case &c : cases) {
    WriteIni(std::string("[SingleKeys]\nup = ") + c.value + "\n");
    LoadSettings();
    EXPECT_EQ(c.expected, Settings.SingleKeys[KEY_ROW_UP]) << c.value;
    EXPECT_GE(Settings.SingleKeys[KEY_ROW_UP], 1);
    EXPECT_LT(Settings.SingleKeys[KEY_ROW_UP], KEY_MAX);
  }
}

// Unlike key codes, these values get no range check: "wide" reads as 0, and -5 and 999 come
// through unchanged.
TEST_F(SettingsFile, OtherValuesArePassedOnAsTheConfigReaderReadsThem) {
  WriteIni("[video]\nScreenWidth = wide\nScreenHeight = -5\n[sound]\nSoundVolume = 999\n");
  LoadSettings();
  EXPECT_EQ(0, Settings.ScreenWidth);
  EXPECT_EQ(-5, Settings.ScreenHeight);
  EXPECT_EQ(999, Settings.SoundVolume);
}

TEST_F(SettingsFile, SavingKeepsWhatThePlayerAddedToTheFile) {
  WriteIni("# my notes\n[video]\nScreenWidth = 1024\nFavourite = blue\n[extras]\nlucky = 7\n");
  LoadSettings();
  SaveSettings();
  const std::string ini = ReadIni();
  EXPECT_NE(std::string::npos, ini.find("# my notes")) << ini;
  EXPECT_NE(std::string::npos, ini.find("Favourite = blue")) << ini;
  EXPECT_NE(std::string::npos, ini.find("[extras]")) << ini;
  EXPECT_NE(std::string::npos, ini.find("lucky = 7")) << ini;
  EXPECT_NE(std::string::npos, ini.find("ScreenWidth = 1024")) << ini;
  EXPECT_NE(std::string::npos, ini.find("[Player2Keys]")) << ini;
}

// Places where writing truly fails, also for root (who ignores permission bits).
TEST_F(SettingsFile, AFailedSaveSaysSoOnStderrNamingTheFileAndTheReason) {
  // Each case sets up an obstacle, expects SaveSettings to return 0, and checks the exact stderr
  // line with its reason.
  struct Case {
    const char *what;
    void (*make)();
    const char *reason;
  } cases[] = {
      {"zib.ini is a folder", [] { ASSERT_EQ(0, mkdir(SETTINGS_FILE, 0755)); }, "Is a directory"},
      {"zib.ini lies inside a plain file",
       [] {
         std::ofstream("plain") << "not a folder\n";
         // The link's target runs through a regular file, so opening it fails with "Not a
         // directory" even for root.
         ASSERT_EQ(0, symlink("plain/" SETTINGS_FILE, SETTINGS_FILE));
       },
       "Not a directory"},
      {"zib.ini is on a full disk", [] { ASSERT_EQ(0, symlink("/dev/full", SETTINGS_FILE)); },
       "the file does not hold them after writing (is the disk full?)"},
  };
  for (const Case &c : cases) {
    c.make();
    LoadSettings();
    testing::internal::CaptureStderr();
    const int saved = SaveSettings();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0, saved) << c.what;
    EXPECT_EQ(std::string("Unable to save the settings to \"zib.ini\": ") + c.reason + "\n", err) << c.what;
    // Both names are removed so the next case builds its obstacle on an empty directory.
    std::remove(SETTINGS_FILE);
    std::remove("plain");
  }

  // Once the obstacle is gone the same settings save quietly.
  testing::internal::CaptureStderr();
  // With no obstacle left, saving the last loaded settings returns 1 and prints nothing.
  EXPECT_EQ(1, SaveSettings());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_NE(std::string::npos, ReadIni().find("[Player2Keys]"));
}

}  // namespace
