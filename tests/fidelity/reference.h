/* reference.h - what two independent players make of a module file: libopenmpt's length of the
 * first subsong and the rows libxmp plays. Both libraries are test-only references; nothing
 * here is linked into the game.
 */
#ifndef ZIB_FIDELITY_REFERENCE_H
#define ZIB_FIDELITY_REFERENCE_H

#include <string>
#include <vector>

struct RowStep {
  int position;
  int row;
  bool operator==(const RowStep &o) const { return position == o.position && row == o.row; }
  bool operator!=(const RowStep &o) const { return !(*this == o); }
};

/* Seconds of subsong 0 as libopenmpt counts them; -1 when it refuses the file. */
double reference_duration(const std::string &path);

/* The rows libxmp reads, one entry per row, from the start until the song ends or libxmp sees
 * it loop. Positions are indices into our order table: an S3M's skip and end markers, which
 * libxmp keeps in its order list and our loader drops, are taken out of the count.
 * False when libxmp refuses the file. */
bool reference_rows(const std::string &path, std::vector<RowStep> *rows);

/* libxmp's mono output at the given rate for the first frames of the file, and channel 0's
 * period (Amiga period x 4096) on the first frame that has one. False when libxmp refuses it.
 * For measuring the pitch libxmp really plays. */
bool reference_render(const std::string &path, int rate, int frames, std::vector<short> *pcm,
                      unsigned *period);

#endif
