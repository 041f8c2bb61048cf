/*
 * Turns each play_sample call into a text line, so a test can compare PlayedSounds() with lines
 * built by SoundLine. FakeSoundData puts its own table of samples into GameData for its lifetime,
 * and __wrap_play_sample finds the entry number by searching GameData for the sample pointer it
 * was given. The fake table must therefore be alive while the game plays a sound.
 */
#include "sound_recorder.h"

#include "game/game.h"

#include <cstdio>

namespace gametest {

std::vector<std::string> &PlayedSounds() {
  static std::vector<std::string> played;
  return played;
}

std::string SoundLine(int entry, int volume) {
  char line[96];
  std::snprintf(line, sizeof line, "entry %d volume %d pan 128 frequency 1000 loop 0", entry, volume);
  return line;
}

FakeSoundData::FakeSoundData() {
  for (int i = DATA_SOUND_BACK; i <= DATA_SOUND_SCORE; i++) {
    entries_[i].type = DAT_SAMPLE;
    entries_[i].dat = create_sample(8, 0, 11025, 16);
  }
  // The lookup in __wrap_play_sample stops at the first DAT_END, so this terminator after the last
  // entry keeps it inside the array.
  entries_[DATA_ENTRY_COUNT].type = DAT_END;
  saved_ = GameData;
  GameData = entries_;
  PlayedSounds().clear();
}

FakeSoundData::~FakeSoundData() {
  GameData = saved_;
  for (DATAFILE &e : entries_)
    if (e.type == DAT_SAMPLE) destroy_sample(static_cast<SAMPLE *>(e.dat));
  PlayedSounds().clear();
}

}  // namespace gametest

extern "C" int __wrap_play_sample(const SAMPLE *spl, int vol, int pan, int freq, int loop) {
  int entry = -1;
  // The search keeps the last matching index and gives -1 when GameData is null or no entry holds
  // the sample.
  for (int i = 0; GameData && GameData[i].type != DAT_END; i++)
    if (GameData[i].dat == spl) entry = i;
  char line[96];
  std::snprintf(line, sizeof line, "entry %d volume %d pan %d frequency %d loop %d", entry, vol, pan, freq, loop);
  gametest::PlayedSounds().push_back(line);
  return -1;  // no voice: nothing reaches the sound card
}
