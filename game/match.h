/*
 * One match: the frame loop, the match music, scoring, the scoreboard strip (sprite, progress bar
 * and "name: score/25" for each racer) and the winner announcement.
 *
 * A frame is split so that it can be run without a person at the keys: DrawMatchFrame draws and
 * updates both racers (announcing a winner before the frame is shown), RunMatchFrame adds the wait
 * for the display, the present step and the Esc question. The blocking steps go through
 * MatchHooks, which hold the real toolkit calls unless a test or benchmark replaces them.
 */
#ifndef GAME_MATCH_H
#define GAME_MATCH_H

#include <allegro.h>

#include "game/racer.h"

#define POINTS_TO_WIN 25

typedef struct MatchHooks {
  void (*announce_winner)(const char *name); /* "%s Wins!" message box */
  int (*ask_end)(void);                      /* "End Game and Return to Menu?": 1 yes, 0 no */
  void (*wait_frame)(void);                  /* vsync */
  void (*present)(void);                     /* VX_Present without a pointer */
} MatchHooks;

extern MatchHooks MatchCalls;
extern const MatchHooks DefaultMatchCalls;

typedef struct MatchState {
  unsigned char spin; /* target spin, +3 after every frame */
  int done;
} MatchState;

void RunMatch(void);

/* Places target and racers and resets the spin: the start of a match without its music. */
void StartMatch(MatchState *m);
/* Frame steps up to the racers' updates; returns the done flag. */
int DrawMatchFrame(MatchState *m);
/* A whole frame: DrawMatchFrame, wait, present, Esc question, spin. Returns the done flag. */
int RunMatchFrame(MatchState *m);

/* One frame of one racer: DriveRacer, then scoring and its scoreboard column at x = column_x.
 * Returns 1 when this racer has won. */
int UpdateRacer(Racer *r, int column_x);
/* The scoring and scoreboard half of UpdateRacer. Returns 1 when the racer has won. */
int ScoreRacer(Racer *r, int column_x);
/* x of a racer's scoreboard column: racer 1 at 0, racer 2 at SCREEN_W / 2 - 1. */
int ScoreColumn(int racer_number, int screen_w);

void DrawProgressBar(BITMAP *bmp, int x, int y, double width, int height, float value, float maximum);

#endif
