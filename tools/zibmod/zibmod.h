/* zibmod.h - the subcommands of the zibmod tool and the helpers they share.
 *
 * Every subcommand talks to the engine through music.h; walk and play also use the voice layer
 * (voice.h) and the player's read-only views (inspect.h). Each returns the process exit code.
 * Every command owns the module it loads and destroys it before returning. Only play runs the
 * player from Allegro's timer thread; walk drives music_tick itself on the main thread.
 */
#ifndef ZIB_TOOLS_ZIBMOD_H
#define ZIB_TOOLS_ZIBMOD_H

#include <string>

#include "music/music.h"

int cmd_info(int argc, char **argv);
int cmd_convert(int argc, char **argv);
int cmd_walk(int argc, char **argv);
int cmd_play(int argc, char **argv);
int cmd_render(int argc, char **argv);

/* Writes m as a VXM stream: 1, or -1 with error_text set. */
int write_vxm(const ZODED *m, PACKFILE *f);

/* A JSON string literal of the first n bytes of s (stopping at a zero byte); bytes outside
 * printable ASCII are written as \u00XX escapes. */
std::string json_string(const char *s, size_t n);

/* Starts Allegro without a display or sound; false (with a message) on failure. */
bool start_allegro_quietly(void);

#endif
