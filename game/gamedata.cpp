// The game datafile "zib.dat": loading it, checking every entry (and the screen it must fit) before
// anything is drawn, the sprites borrowed from it, and the sound effects it holds.
#include "game/game.h"

#include "game/datafile_scan.h"
#include "game/field.h"
#include "game/settings.h"
#include "music/music.h"

#include <cstdio>

DATAFILE *GameData = nullptr;
BITMAP *Racer1Sprite = nullptr;
BITMAP *Racer2Sprite = nullptr;
BITMAP *TargetSprite = nullptr;

namespace {

struct EntryKind {
  int type;
  const char *name;
};

constexpr EntryKind kEntryKinds[DATA_ENTRY_COUNT] = {
    {DAT_BITMAP, "bitmap"}, {DAT_BITMAP, "bitmap"},      {DAT_BITMAP, "bitmap"},
    {DAT_BITMAP, "bitmap"}, {DAT_FONT, "font"},          {MUSIC_DAT_VXM, "music module"},
    {MUSIC_DAT_VXM, "music module"}, {DAT_SAMPLE, "sample"}, {DAT_SAMPLE, "sample"},
    {DAT_SAMPLE, "sample"}, {DAT_SAMPLE, "sample"},
};

constexpr const char *kSpriteNames[] = {"racer 1 sprite", "racer 2 sprite", "target sprite"};

// Allegro's own font, given back when the datafile that replaced it goes.
FONT *allegro_font = nullptr;

// The sprites are stored in 24 bits with magenta for their transparent pixels. Reduced to a
// 256-colour palette, magenta would become an ordinary colour (the sprites drawn as boxes, their
// shadows as squares); this keeps transparent pixels transparent in every depth while the
// datafile loads, and gives the caller's conversion mode back afterwards.
struct KeepTransparencyWhileLoading {
  const int saved = get_color_conversion();
  KeepTransparencyWhileLoading() { set_color_conversion(saved | COLORCONV_KEEP_TRANS); }
  ~KeepTransparencyWhileLoading() { set_color_conversion(saved); }
};

}  // namespace

int ScreenSizeAllowed(int w, int h) {
  constexpr int kLargestSide = 8192;
  return w >= 1 && h >= 1 && w <= kLargestSide && h <= kLargestSide;
}

int CheckGameData(const DATAFILE *data, int screen_w, int screen_h, char *message, size_t size) {
  if (!data) {
    std::snprintf(message, size, "Unable to load \"%s\": the file is missing or damaged", GAME_DATA_FILE);
    return 0;
  }
  for (int i = 0; i < DATA_ENTRY_COUNT; i++) {
    if (data[i].type == DAT_END) {
      std::snprintf(message, size, "\"%s\" holds %d entries; the game needs %d", GAME_DATA_FILE, i,
                    DATA_ENTRY_COUNT);
      return 0;
    }
    if (data[i].type != kEntryKinds[i].type || !data[i].dat) {
      std::snprintf(message, size, "Entry %d of \"%s\" is not a %s", i, GAME_DATA_FILE, kEntryKinds[i].name);
      return 0;
    }
  }
  const BITMAP *racer1 = static_cast<const BITMAP *>(data[DATA_RACER1].dat);
  const FONT *f = static_cast<const FONT *>(data[DATA_FONT].dat);
  const int field_w = screen_w;
  const int field_h = screen_h - ScoreStripHeight(racer1->h, text_height(f));
  for (int i = 0; i < 3; i++) {
    const BITMAP *sprite = static_cast<const BITMAP *>(data[DATA_RACER1 + i].dat);
    // Placement draws positions modulo (field - sprite), and clamping keeps one pixel spare.
    if (sprite->w < 1 || sprite->h < 1 || sprite->w >= field_w || sprite->h >= field_h) {
      std::snprintf(message, size,
                    "The %s in \"%s\" (%d by %d) does not fit the %d by %d play field", kSpriteNames[i],
                    GAME_DATA_FILE, sprite->w, sprite->h, field_w, field_h > 0 ? field_h : 0);
      return 0;
    }
  }
  return 1;
}

int LoadGameData(const char *path, char *message, size_t size) {
  const KeepTransparencyWhileLoading keep_transparency;

  int kinds[DATA_ENTRY_COUNT];
  for (int i = 0; i < DATA_ENTRY_COUNT; i++) kinds[i] = kEntryKinds[i].type;
  if (!ScanDatafile(path, kinds, DATA_ENTRY_COUNT, message, size)) return 0;
  DATAFILE *data = load_datafile(path);
  if (!CheckGameData(data, SCREEN_W, SCREEN_H, message, size)) {
    if (data) unload_datafile(data);
    return 0;
  }
  GameData = data;
  Racer1Sprite = static_cast<BITMAP *>(data[DATA_RACER1].dat);
  Racer2Sprite = static_cast<BITMAP *>(data[DATA_RACER2].dat);
  TargetSprite = static_cast<BITMAP *>(data[DATA_TARGET].dat);
  allegro_font = font;
  font = static_cast<FONT *>(data[DATA_FONT].dat);
  return 1;
}

void UnloadGameData(void) {
  if (!GameData) return;
  font = allegro_font;
  unload_datafile(GameData);
  GameData = nullptr;
  Racer1Sprite = Racer2Sprite = TargetSprite = nullptr;
}

void PlaySound(int entry) {
  if (!GameData || entry < 0 || entry >= DATA_ENTRY_COUNT || GameData[entry].type != DAT_SAMPLE) return;
  play_sample(static_cast<SAMPLE *>(GameData[entry].dat), Settings.SoundVolume, 128, 1000, 0);
}
