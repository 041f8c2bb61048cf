/*
 * A walk over an Allegro datafile before Allegro's loaders see it. Those loaders trust every
 * size in the file: a cut or damaged file makes them read past their buffers or free memory
 * twice, which ends the program. The walk reads the file the way they do and accepts it only
 * when every object is whole and every object it knows how to read promises no more than it
 * holds. The toolkit walks its resource files with it; the game walks its own datafile, adding
 * checks for the objects only it knows (the caller's check below).
 */
#ifndef VX_DATAFILE_WALK_H
#define VX_DATAFILE_WALK_H

#include <allegro.h>

/* How a walk ended (VX_DatafileWalk.result). */
enum {
  VX_WALK_OK = 0,           /* every object is whole and sound */
  VX_WALK_MISSING,          /* the file cannot be opened as a packfile */
  VX_WALK_NOT_DATAFILE,     /* no datafile header, an impossible object count, or a packing
                               whose unpacked bytes the file alone does not fix */
  VX_WALK_CUT,              /* the file is cut short, or its layout is broken, at `entry` */
  VX_WALK_DAMAGED,          /* object `entry` is whole but its content does not hold up */
  VX_WALK_COMPRESSED,       /* object `entry` is compressed on its own: its content cannot be checked */
  VX_WALK_REFUSED           /* the caller's check refused object `entry` */
};

/* What a caller's check answers for one object. */
enum {
  VX_CHECK_REFUSE = 0,      /* stop: the object is not acceptable */
  VX_CHECK_ACCEPT = 1,      /* the caller has checked the content itself */
  VX_CHECK_DEFAULT = -1     /* let the walk check the content of the kinds it knows */
};

/* One object, as the check sees it once its data has been read whole. */
typedef struct VX_DatafileObject {
  int type;                   /* DAT_BITMAP, DAT_SAMPLE, ... or a program's own type */
  long entry;                 /* position among the objects of its datafile */
  int depth;                  /* 0 for the file's own objects, 1 and up inside nested datafiles */
  const char *name;           /* its last "NAME" property, or "" */
  int name_count;             /* how many "NAME" properties it carries */
  int plain_name;             /* 1 when every name byte is printable ASCII */
  const unsigned char *data;  /* the bytes Allegro's loader for the type reads; null when compressed */
  long size;                  /* their number (the stored size when compressed) */
} VX_DatafileObject;

typedef int (*VX_DatafileCheck)(const VX_DatafileObject *object, void *user);

typedef struct VX_DatafileWalk {
  int result;   /* VX_WALK_... */
  long count;   /* objects the file's header promises, or -1 when it was not read */
  long entry;   /* the file's own object where the walk stopped; `count` when it went through */
} VX_DatafileWalk;

/* Walks the datafile at `path` (plain or packed as a whole, as pack_fopen reads it). `check`,
 * when not null, is asked about every object, nested ones too, before the walk's own content
 * checks. Returns 1 when the file is safe to hand to load_datafile and load_datafile_object;
 * else 0. `walk` (may be null) gets the details either way. */
int VX_WalkDatafile(const char *path, VX_DatafileCheck check, void *user, VX_DatafileWalk *walk);

#endif
