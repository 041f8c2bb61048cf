// Records what the game hands to Allegro's play_sample. The test binary is linked with
// --wrap=play_sample, so every call from the game lands in the recorder instead of the mixer.
#ifndef TESTS_GAME_SOUND_RECORDER_H
#define TESTS_GAME_SOUND_RECORDER_H

#include <allegro.h>

#include <string>
#include <vector>

namespace gametest {

// One line per play_sample call: "entry E volume V pan P frequency F loop L", E being the
// GameData entry that holds the sample (-1 for any other sample).
std::vector<std::string> &PlayedSounds();

// The line the game's PlaySound must produce for `entry` at `volume`.
std::string SoundLine(int entry, int volume);

// For its lifetime, GameData holds a distinct short sample at each sound entry (7 ... 10) and
// nothing else; the record of played sounds starts empty.
class FakeSoundData {
 public:
  FakeSoundData();
  ~FakeSoundData();
  FakeSoundData(const FakeSoundData &) = delete;
  FakeSoundData &operator=(const FakeSoundData &) = delete;

 private:
  DATAFILE entries_[12] = {};
  DATAFILE *saved_ = nullptr;
};

}  // namespace gametest

#endif
