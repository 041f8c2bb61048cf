/*
 * The play field under the scoreboard strip, its speckled background, and the spinning target.
 * The play field is a sub-bitmap of VX_DoubleBuffer; the field background is owned here and is
 * filled once per run, so every match of a run drives over the same grass.
 */
#ifndef GAME_FIELD_H
#define GAME_FIELD_H

#include <allegro.h>

/* The drop shadows of the target and the racers fall this many pixels right of and below them. */
#define SHADOW_OFFSET 24

extern BITMAP *PlayField;       /* sub-bitmap of VX_DoubleBuffer below the scoreboard strip */
extern BITMAP *FieldBackground; /* the speckle pattern, PlayField's size */
/* The scoreboard's icon size: the larger of racer 1's sprite height and the font height. Each
 * racer's icon is drawn ScoreIconSize + 2 pixels square and its progress bar starts 4 pixels on. */
extern int ScoreIconSize;
extern int TargetX, TargetY;    /* top-left of the target's unrotated box, in play-field pixels */

/* Height of the scoreboard strip above the play field for a racer 1 sprite `sprite_h` high. */
int ScoreStripHeight(int sprite_h, int text_h);

/* Makes PlayField and FieldBackground under the strip for racer 1's sprite and the font.
 * Returns 1, or 0 (nothing kept) when either bitmap cannot be made. */
int CreatePlayField(BITMAP *double_buffer, int racer_h, int text_h);
void DestroyPlayField(void);

void FillFieldBackground(void);
void PlaceTarget(void);
void DrawTarget(unsigned char spin);
int BoxesTouch(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2);

#endif
