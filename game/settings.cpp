#include "game/settings.h"

#include <allegro.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

GameSettings Settings;

namespace {

struct SettingRow {
  const char *section;
  const char *key;
  int default_value;
  int GameSettings::*field;     // for plain values
  int (GameSettings::*row)[KEY_ROW_COUNT];  // for key rows
  int row_index;
};

// The file's layout, in the order the values are read and written.
const SettingRow kRows[] = {
    {"video", "ScreenWidth", 800, &GameSettings::ScreenWidth, nullptr, 0},
    {"video", "ScreenHeight", 600, &GameSettings::ScreenHeight, nullptr, 0},
    {"video", "bpp", 16, &GameSettings::bpp, nullptr, 0},
    {"video", "window", 0, &GameSettings::window, nullptr, 0},
    {"sound", "SoundVolume", 192, &GameSettings::SoundVolume, nullptr, 0},
    {"sound", "MusicVolume", 64, &GameSettings::MusicVolume, nullptr, 0},
    {"SingleKeys", "up", KEY_UP, nullptr, &GameSettings::SingleKeys, KEY_ROW_UP},
    {"SingleKeys", "down", KEY_DOWN, nullptr, &GameSettings::SingleKeys, KEY_ROW_DOWN},
    {"SingleKeys", "left", KEY_LEFT, nullptr, &GameSettings::SingleKeys, KEY_ROW_LEFT},
    {"SingleKeys", "right", KEY_RIGHT, nullptr, &GameSettings::SingleKeys, KEY_ROW_RIGHT},
    {"Player1Keys", "up", KEY_W, nullptr, &GameSettings::Player1Keys, KEY_ROW_UP},
    {"Player1Keys", "down", KEY_S, nullptr, &GameSettings::Player1Keys, KEY_ROW_DOWN},
    {"Player1Keys", "left", KEY_A, nullptr, &GameSettings::Player1Keys, KEY_ROW_LEFT},
    {"Player1Keys", "right", KEY_D, nullptr, &GameSettings::Player1Keys, KEY_ROW_RIGHT},
    {"Player2Keys", "up", KEY_UP, nullptr, &GameSettings::Player2Keys, KEY_ROW_UP},
    {"Player2Keys", "down", KEY_DOWN, nullptr, &GameSettings::Player2Keys, KEY_ROW_DOWN},
    {"Player2Keys", "left", KEY_LEFT, nullptr, &GameSettings::Player2Keys, KEY_ROW_LEFT},
    {"Player2Keys", "right", KEY_RIGHT, nullptr, &GameSettings::Player2Keys, KEY_ROW_RIGHT},
};

int &Slot(const SettingRow &r) {
  return r.field ? Settings.*(r.field) : (Settings.*(r.row))[r.row_index];
}

}  // namespace

void LoadSettings(void) {
  set_config_file(SETTINGS_FILE);
  for (const SettingRow &r : kRows) {
    int value = get_config_int(r.section, r.key, r.default_value);
    // Key codes index Allegro's key[] array, so one out of its range falls back to the default.
    if (r.row && (value < 1 || value >= KEY_MAX)) value = r.default_value;
    Slot(r) = value;
  }
}

int SaveSettings(void) {
  set_config_file(SETTINGS_FILE);
  for (const SettingRow &r : kRows) set_config_int(r.section, r.key, Slot(r));

  // Allegro's writer reports nothing: first make sure the file can be opened for writing at all
  // (appending changes nothing in it), so that the reason can be named.
  errno = 0;
  if (std::FILE *probe = std::fopen(SETTINGS_FILE, "a")) {
    std::fclose(probe);
  } else {
    const int reason = errno;
    std::fprintf(stderr, "Unable to save the settings to \"%s\": %s\n", SETTINGS_FILE,
                 reason ? std::strerror(reason) : "the file cannot be opened for writing");
    return 0;
  }
  flush_config_file();

  // Then read the file back: a write cut short (a full disk) shows as values missing from it.
  set_config_file(SETTINGS_FILE);
  for (const SettingRow &r : kRows) {
    if (get_config_int(r.section, r.key, ~Slot(r)) != Slot(r)) {
      std::fprintf(stderr, "Unable to save the settings to \"%s\": the file does not hold them after writing "
                   "(is the disk full?)\n", SETTINGS_FILE);
      return 0;
    }
  }
  return 1;
}
