/* zibmod.h - the commands of the zibmod tool and the helpers they share.
 *
 * Every command talks to the engine through music.h; walk and play also use the voice layer
 * (voice.h) and the player's read-only views (inspect.h). Each returns the process exit code:
 * kExitOk, kExitFailed (the work could not be done: a refused file, a failed write) or
 * kExitUsage (the command line itself is wrong). Messages for people go to stderr and start
 * with "zibmod: "; stdout carries only the command's results.
 * Every command owns the module it loads and destroys it before returning. Only play runs the
 * player from Allegro's timer thread; walk drives music_tick itself on the main thread.
 */
#ifndef ZIB_TOOLS_ZIBMOD_H
#define ZIB_TOOLS_ZIBMOD_H

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "music/music.h"

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

/* One option a command accepts: "--name", with a value (shown as value_name) or as a switch. */
struct Option {
  const char *name;
  const char *value_name; /* null: a switch */
  const char *help;
};

/* A command line after the command name, checked against the command's options. */
struct Args {
  std::vector<const char *> operands;
  std::vector<std::pair<std::string, const char *>> options; /* name, value (null for a switch) */
};

bool has_option(const Args *args, const char *name);
/* The value of the option's last use, or null. */
const char *option_value(const Args *args, const char *name);

/* One row of the command table: everything usage, help and option checking need. */
struct Command {
  const char *name;
  const char *operands;    /* e.g. "IN OUT" */
  const char *summary;     /* one line for the command list */
  const char *description; /* the paragraph of `zibmod help NAME` */
  const Option *options;   /* ends with a row whose name is null */
  int min_operands, max_operands; /* max -1: no limit */
  int (*run)(const Args *args);
};

extern const Command kCommands[];
extern const int kCommandCount;
/* The row of the table named `name`, or null. */
const Command *find_command(const char *name);
/* Says what is wrong with a command line, and the command's usage line; returns kExitUsage. */
int usage_error(const Command *c, const std::string &message);

int cmd_info(const Args *args);
int cmd_convert(const Args *args);
int cmd_walk(const Args *args);
int cmd_play(const Args *args);
int cmd_render(const Args *args);

/* Null when write_vxm can store m as it is, else why not (a sentence without a full stop). */
const char *vxm_refusal(const ZODED *m);
/* Writes m as a VXM stream: 1, or -1 with error_text set. Refuses (before writing a byte) a
 * module that vxm_refusal rejects. */
int write_vxm(const ZODED *m, PACKFILE *f);

/* A JSON string literal of the first n bytes of s (stopping at a zero byte). Valid UTF-8 is kept
 * as it is; quotes and backslashes are escaped, and control characters (C0, DEL and C1) and
 * bytes that are not valid UTF-8 become \u00XX (an invalid byte reads as the Latin-1 character
 * of its value). */
std::string json_string(const char *s, size_t n);

/* True when path names a regular file that can be opened for reading; otherwise false with
 * *why set to "cannot open PATH: reason" (a directory gives the reason "Is a directory"). */
bool check_input(const char *path, std::string *why);

/* Creates path through write: the bytes go to a new file beside it (same folder, unique name),
 * which is flushed, synced, closed and then renamed over path. Any failure removes that file
 * and leaves path as it was; *why gets "cannot write PATH: reason", or write's own message when
 * write returned false. A given check sees the complete file under its temporary name before the
 * rename; when it says no, the file is removed with its message. */
bool write_replacing(const char *path, const std::function<bool(PACKFILE *, std::string *)> &write,
                     std::string *why,
                     const std::function<bool(const char *, std::string *)> &check = nullptr);
/* The same over the stdio stream itself, for a writer that must go back (a header it fixes once
 * the length is known). */
bool write_replacing_file(const char *path, const std::function<bool(FILE *, std::string *)> &write,
                          std::string *why,
                          const std::function<bool(const char *, std::string *)> &check = nullptr);

/* Starts Allegro without a display or sound; false (with a message) on failure. */
bool start_allegro_quietly(void);

#endif
