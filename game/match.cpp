// The match loop, scoring, the scoreboard strip and the winner announcement.
#include "game/match.h"

#include "game/field.h"
#include "game/game.h"
#include "game/settings.h"
#include "gui/vx.h"
#include "music/music.h"

namespace {

// The spin is an unsigned char, so adding 3 a frame wraps past 255; because 3 and 256 share no
// factor, the target goes through every one of the 256 angle steps and comes back to its start
// after 256 frames, about 85 frames a turn.
constexpr int kSpinStep = 3;

void AnnounceWinner(const char *name) { VX_MessageBox("%s Wins!", name); }
int AskEnd(void) { return VX_YesNo("End Game and Return to Menu?"); }
void WaitFrame(void) { vsync(); }
void PresentFrame(void) { VX_Present(POINTER_NONE, nullptr); }

}  // namespace

// DefaultMatchCalls keeps the real toolkit calls so that a test or benchmark that replaced
// MatchCalls can put them back; MatchCalls starts as a copy of it.
const MatchHooks DefaultMatchCalls = {AnnounceWinner, AskEnd, WaitFrame, PresentFrame};
MatchHooks MatchCalls = DefaultMatchCalls;

// Racer 2's column starts just left of the middle, at 319 on a 640-pixel screen.
int ScoreColumn(int racer_number, int screen_w) { return racer_number == 1 ? 0 : screen_w / 2 - 1; }

void DrawProgressBar(BITMAP *bmp, int x, int y, double width, int height, float value, float maximum) {
  const float p = static_cast<float>(VX_Percent(value, maximum));
  // filled is width scaled by p per hundred: with width 213 and p 40 it is 85.2, so green runs
  // from x to x + 85 and the empty colour from there to x + 213.
  const float filled = static_cast<float>(width / 100 * p);
  // The boundary column is drawn by both fills and ends up grey, even for a full bar.
  rectfill(bmp, x, y, static_cast<int>(x + filled), y + height, VX_ColGreen);
  rectfill(bmp, static_cast<int>(x + filled), y, static_cast<int>(x + width), y + height, VX_ColBarEmpty);
}

// The touch test uses the target's box and the racer's unrotated sprite box at its truncated
// position. A touch moves the target at once, so a racer scores at most one point a frame. The win
// test comes after scoring, so the frame that brings the score to 25 also announces the winner.
int ScoreRacer(Racer *r, int column_x) {
  const int m = ScoreIconSize;
  const int th = text_height(font);
  stretch_sprite(VX_DoubleBuffer, r->sprite, column_x, 1, m + 2, m + 2);
  DrawProgressBar(VX_DoubleBuffer, column_x + m + 4, 1, SCREEN_W / 3, th - 1, r->score, POINTS_TO_WIN);
  VX_TextPrintf(VX_DoubleBuffer, column_x + m + 4, 1, VX_ColShadow, "%s: %d/%d", r->name, r->score,
                POINTS_TO_WIN);

  const int rx = static_cast<int>(r->x);
  const int ry = static_cast<int>(r->y);
  if (BoxesTouch(TargetX, TargetY, TargetX + TargetSprite->w, TargetY + TargetSprite->h, rx, ry,
                 rx + r->sprite->w, ry + r->sprite->h)) {
    r->score++;
    PlaySound(DATA_SOUND_SCORE);
    PlaceTarget();
  }
  if (r->score >= POINTS_TO_WIN) {
    MatchCalls.announce_winner(r->name);
    return 1;
  }
  return 0;
}

int UpdateRacer(Racer *r, int column_x) {
  DriveRacer(r);
  return ScoreRacer(r, column_x);
}

void StartMatch(MatchState *m) {
  PlaceTarget();
  PlaceRacer(&Racer1);
  PlaceRacer(&Racer2);
  m->spin = 0;
  m->done = 0;
}

int DrawMatchFrame(MatchState *m) {
  // The field background covers everything below the strip, so only the strip needs clearing.
  rectfill(VX_DoubleBuffer, 0, 0, VX_DoubleBuffer->w - 1, VX_DoubleBuffer->h - PlayField->h - 1, 0);
  // The background goes down before DrawTarget, and the racers are drawn inside UpdateRacer after
  // that, so racers appear over the target and the target over the background.
  blit(FieldBackground, PlayField, 0, 0, 0, 0, FieldBackground->w, FieldBackground->h);
  DrawTarget(m->spin);
  m->done = UpdateRacer(&Racer1, ScoreColumn(1, SCREEN_W));
  // In the frame in which racer 1 wins, racer 2 is neither moved nor drawn.
  if (!m->done) m->done = UpdateRacer(&Racer2, ScoreColumn(2, SCREEN_W));
  return m->done;
}

int RunMatchFrame(MatchState *m) {
  DrawMatchFrame(m);
  MatchCalls.wait_frame();
  MatchCalls.present();
  // Esc is looked at only after the frame has been shown, and the answer to the question becomes
  // the done flag.
  if (key[KEY_ESC]) m->done = MatchCalls.ask_end();
  m->spin = static_cast<unsigned char>(m->spin + kSpinStep);
  return m->done;
}

void RunMatch(void) {
  // Whatever is playing (the menu music) is stopped first. The match music is stopped again at the
  // end, so RunMainMenu finds nothing playing and starts its own music again.
  if (music_is_playing()) music_stop();
  music_play(static_cast<ZODED *>(GameData[DATA_MATCH_MUSIC].dat), 1);
  music_set_volume(Settings.MusicVolume);

  MatchState m;
  StartMatch(&m);
  while (!RunMatchFrame(&m)) {
  }

  if (music_is_playing()) music_stop();
}
