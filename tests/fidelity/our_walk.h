/* our_walk.h - what our own player makes of a module file, read from `zibmod walk --rows`
 * (the real loaders and player, ticked by hand through the silent voice layer).
 */
#ifndef ZIB_FIDELITY_OUR_WALK_H
#define ZIB_FIDELITY_OUR_WALK_H

#include <string>
#include <vector>

#include "reference.h"

struct OurWalk {
  bool ok = false;          // the tool ran, loaded the file and printed its summary
  std::string error;        // why not, when !ok
  double seconds = -1;      // duration_seconds
  long ticks = 0;
  std::string end;          // how the walk stopped, as the tool names it
  std::vector<RowStep> rows;
};

OurWalk our_walk(const std::string &zibmod, const std::string &path);

/* The parsing half, on the tool's complete output; exposed for its test. */
OurWalk parse_walk_output(const std::string &text);

#endif
