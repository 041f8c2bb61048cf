/*
 * The toolkit gallery: every VX widget on screen in every state, one page per kind, for anyone
 * who uses or changes the toolkit. The program (main.cpp) shows the pages in a window; the golden
 * image tests draw the very same pages into memory and compare them with kept pictures.
 *
 * A page draws a whole frame into VX_DoubleBuffer. States that need the pointer somewhere
 * (hovered, held) are drawn by moving Allegro's pointer position to the specimen for the length
 * of its VX_Do* call and back; everything else on a page answers the real pointer and keys.
 * Nothing here depends on the time, so a frame drawn with the same pointer, keys and tick
 * counter is the same picture.
 */
#ifndef VXGALLERY_GALLERY_H
#define VXGALLERY_GALLERY_H

#include "gui/vx.h"

typedef struct GalleryPage {
  const char *name;
  void *(*open)(void);        /* makes the page's widgets; null when they cannot be made */
  void (*draw)(void *state);  /* one frame into VX_DoubleBuffer */
  void (*close)(void *state);
} GalleryPage;

extern const GalleryPage GalleryPages[];
extern const int GalleryPageCount;

typedef struct Gallery {
  int page;
  void *state;     /* the open page's widgets */
  VX_Toolbar nav;  /* previous, next, quit; along the bottom edge */
} Gallery;

/* What the navigation bar asked for in a frame. */
enum { GALLERY_STAY = -1, GALLERY_PREVIOUS = 0, GALLERY_NEXT = 1, GALLERY_QUIT = 2 };

/* Needs VX_Init. Returns 0 when the page cannot be opened. */
int OpenGallery(Gallery *g, int page);
/* Closes the open page and opens `page` (wrapping round). */
int TurnGalleryPage(Gallery *g, int page);
/* One frame of the open page and the navigation bar; the caller presents it. */
int DrawGalleryFrame(Gallery *g);
void CloseGallery(Gallery *g);

/* The modal dialogs as the dialogs page opens them. Each blocks until answered. */
void GalleryMessageBox(void);
int GalleryYesNo(void);
int GalleryInputText(char *buffer, int max_length);

#endif
