// Pieces of the toolkit core shared between its own source files.
#ifndef VX_CORE_INTERNAL_H
#define VX_CORE_INTERNAL_H
#include <allegro.h>

void vx_reset_error_flag(void);
/* The pointer bitmap of a kind 0..3, or null when it could not be made. */
BITMAP *vx_pointer_bitmap(int kind);
#endif
