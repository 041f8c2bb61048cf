/*
 * A walk over an Allegro datafile before load_datafile sees it. Allegro's loader frees memory
 * twice when an object fails to load (a truncated file, a bad object), which ends the program;
 * the walk finds such files first so that start-up can refuse them with a message instead.
 */
#ifndef GAME_DATAFILE_SCAN_H
#define GAME_DATAFILE_SCAN_H

#include <cstddef>

/* Walks the datafile at `path`: its header, every object's properties and data chunk, the
 * header of each uncompressed bitmap and sample, and each music module (through the music
 * engine's reader). `kinds` lists the object types expected at entries 0 .. kind_count - 1.
 * Returns 1 when the file can be loaded safely; else 0 with the reason in `message`. */
int ScanDatafile(const char *path, const int *kinds, int kind_count, char *message, size_t size);

#endif
