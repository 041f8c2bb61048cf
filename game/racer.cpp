// The racers: naming, placement, the driving model, the computer driver, clamping and drawing.
// Scoring is the match's business: nothing here knows of points or the scoreboard.
#include "game/racer.h"

#include "game/field.h"
#include "gui/vx.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Racer Racer1;
Racer Racer2;
int (*RacerNameInput)(char *buffer, int max_length, const char *prompt_format, ...) = VX_InputText;

namespace {
constexpr double kSpeedStep = 0.3;   // acceleration, braking and friction per frame
constexpr double kTopSpeed = 7.0;    // tested before accelerating: tops out at 7.2
constexpr double kReverseLimit = -7.0;
constexpr double kComputerSpeed = 7.0;
constexpr int kTurnStep = 4;
}  // namespace

int KeyDown(int code) { return code > 0 && code < KEY_MAX && key[code]; }

void SetRacerKeys(Racer *r, const int keys[4]) {
  r->key_accelerate = keys[0];
  r->key_brake = keys[1];
  r->key_left = keys[2];
  r->key_right = keys[3];
}

void SetupRacer(Racer *r, const char *default_name, int computer) {
  if (computer) {
    std::snprintf(r->name, sizeof r->name, "%s", default_name);
  } else {
    r->name[0] = '\0';
    RacerNameInput(r->name, RACER_NAME_ENTRY_MAX, "%s: Enter your name", default_name);
    // Cancelled or confirmed empty: the racer keeps its default name.
    if (r->name[0] == '\0') std::snprintf(r->name, sizeof r->name, "%s", default_name);
  }
  r->score = 0;
  r->computer = computer;
}

void PlaceRacer(Racer *r) {
  // Start-up made sure the sprite is smaller than the field, so neither divisor is 0.
  r->x = std::rand() % (PlayField->w - r->sprite->w);
  r->y = std::rand() % (PlayField->h - r->sprite->h);
  r->angle = static_cast<unsigned char>(std::rand() % 256);
  r->speed = 0;
}

unsigned char TurnTowards(unsigned char angle, unsigned char desired, unsigned char step) {
  const int a = angle;
  const int b = desired;
  int s = step;
  if (a == b) return angle;
  const int d = a > b ? a - b : b - a;
  if (d < s) s = d;
  // Below 127 the short way is direct; from 127 on the turn goes through the wrap.
  const bool towards_smaller = (a > b) == (d < 127);
  return static_cast<unsigned char>(towards_smaller ? a - s : a + s);
}

void SteerRacer(Racer *r) {
  if (r->computer) {
    if (std::rand() % 3 == 0)
      r->desired_angle = static_cast<unsigned char>(
          static_cast<int>(VX_AngleTowards(r->x, r->y, TargetX, TargetY)));
    if (std::rand() % 4 == 0) r->desired_angle = static_cast<unsigned char>(std::rand() % 256);
    if (r->angle != r->desired_angle) r->angle = TurnTowards(r->angle, r->desired_angle, kTurnStep);
    r->speed = kComputerSpeed;
    return;
  }
  if (KeyDown(r->key_accelerate)) {
    if (r->speed < kTopSpeed) r->speed += kSpeedStep;
  } else if (KeyDown(r->key_brake)) {
    if (r->speed > kReverseLimit) r->speed -= kSpeedStep;
  } else if (r->speed < 0) {
    // Friction works in the same steps but stops at rest: stepping past zero would leave a racer
    // rocking between about 0 and 0.3 for ever, creeping half a step a frame.
    r->speed = std::min(0.0, r->speed + kSpeedStep);
  } else if (r->speed > 0) {
    r->speed = std::max(0.0, r->speed - kSpeedStep);
  }
  if (KeyDown(r->key_left))
    r->angle = static_cast<unsigned char>(r->angle - kTurnStep);
  else if (KeyDown(r->key_right))
    r->angle = static_cast<unsigned char>(r->angle + kTurnStep);
}

void MoveRacer(Racer *r) {
  if (r->speed != 0) VX_MoveAlongAngle(&r->x, &r->y, r->angle, r->speed);
}

void ClampRacer(Racer *r) {
  // The speed is kept: a racer driving into an edge stays pressed against it.
  if (r->x < 0)
    r->x = 0;
  else if (r->x + r->sprite->w >= PlayField->w)
    r->x = PlayField->w - r->sprite->w - 1;
  if (r->y < 0)
    r->y = 0;
  else if (r->y + r->sprite->h >= PlayField->h)
    r->y = PlayField->h - r->sprite->h - 1;
}

void DrawRacer(Racer *r) {
  const int x = static_cast<int>(r->x);
  const int y = static_cast<int>(r->y);
  VX_DrawShadow(PlayField, r->sprite, static_cast<int>(r->x + SHADOW_OFFSET),
                static_cast<int>(r->y + SHADOW_OFFSET), r->angle);
  VX_DrawRotatedSprite(PlayField, r->sprite, x, y, r->angle);
}

void DriveRacer(Racer *r) {
  SteerRacer(r);
  MoveRacer(r);
  ClampRacer(r);
  DrawRacer(r);
}
