/*
 * The game's check of its datafile before load_datafile sees it: the toolkit's datafile walk
 * (gui/datafile_walk.h), which proves every object whole, plus what only the game knows: the
 * kind of object each entry must hold, and that each music module reads back through the music
 * engine's own reader.
 */
#ifndef GAME_DATAFILE_SCAN_H
#define GAME_DATAFILE_SCAN_H

#include <cstddef>

/* `kinds` lists the object types expected at entries 0 .. kind_count - 1. Returns 1 when the
 * file can be loaded safely; else 0 with the reason in `message`. */
int ScanDatafile(const char *path, const int *kinds, int kind_count, char *message, size_t size);

#endif
