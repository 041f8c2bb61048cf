/*
 * The two racers: their records, naming, placement, the driving model for a human at the keys,
 * the computer driver, clamping to the play field and drawing with a drop shadow.
 * Both records live for the whole run; the menu names them and a match places them.
 */
#ifndef GAME_RACER_H
#define GAME_RACER_H

#include <allegro.h>

#define RACER_NAME_SIZE 32      /* 31 characters and the terminator */
#define RACER_NAME_ENTRY_MAX 24 /* characters taken from name entry */

typedef struct Racer {
  BITMAP *sprite; /* borrowed from the game datafile */
  char name[RACER_NAME_SIZE];
  int score;
  int key_accelerate;
  int key_brake;
  int key_left;
  int key_right;
  double x, y; /* top-left of the unrotated sprite box, play-field pixels */
  double speed; /* pixels per frame along the heading; negative when reversing */
  unsigned char angle;
  unsigned char desired_angle; /* computer racer: the heading it turns towards */
  int computer;
} Racer;

extern Racer Racer1;
extern Racer Racer2;

void SetupRacer(Racer *r, const char *default_name, int computer);
/* The name entry SetupRacer uses for a human racer: VX_InputText, unless a test records it. */
extern int (*RacerNameInput)(char *buffer, int max_length, const char *prompt_format, ...);
void PlaceRacer(Racer *r);
/* The driving half of one racer's frame: control, movement, clamping, drawing. The match adds the
 * scoring half (UpdateRacer in match.h). */
void DriveRacer(Racer *r);
unsigned char TurnTowards(unsigned char angle, unsigned char desired, unsigned char step);

/* The parts of DriveRacer, in the order it runs them. */
void SteerRacer(Racer *r);
void MoveRacer(Racer *r);
void ClampRacer(Racer *r);
void DrawRacer(Racer *r);

/* Copies a row of four key codes (up, down, left, right) into the racer. */
void SetRacerKeys(Racer *r, const int keys[4]);

/* 1 when Allegro's key state shows `code` down; codes outside the scan-code range are never down. */
int KeyDown(int code);

#endif
