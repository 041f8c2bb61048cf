/* tick_trace.h - what each player does with every channel on every tick, and how closely two
 * such traces agree.
 *
 * Our side runs the real loaders and player in this process through a recording voice layer,
 * ticked by hand; the reference side is libxmp, one frame per tick. Both stop after a given
 * number of rows (the rows on which the two players' row sequences agree) or at the song's end.
 *
 * A channel sounds on a tick when a note is on (a voice runs a sample that has not played out)
 * at a volume above 0 on the 0..64 scale, after envelopes, fade-out and global volume. Two
 * channel-ticks agree when neither sounds, or when one is silent and the other is within one
 * step of silence, or when both sound with pitches within kPitchCents and volumes within one
 * step. The end of a one-shot sample is matched within one tick either way: the two mixers
 * notice it at different points of a tick. Only channel-ticks on which at least one player
 * sounds are counted.
 */
#ifndef ZIB_FIDELITY_TICK_TRACE_H
#define ZIB_FIDELITY_TICK_TRACE_H

#include <cstddef>
#include <string>
#include <vector>

struct ChannelTick {
  bool on = false;  // a note is on
  double hz = 0;    // playback rate of the sample
  int volume = 0;   // 0..64
  int sample = -1;  // 0-based, -1 = none (for the examples only)
  bool at_end = false;  // a one-shot sample ends within a tick of this tick's start
};

struct TickStep {
  int row_index;    // rows read so far, minus one
  int position;     // in our order table
  int row;
  int tick_in_row;  // ticks since the row was read (pattern delays go past the speed)
};

struct TickTrace {
  bool ok = false;
  std::string error;
  int channels = 0;
  std::vector<TickStep> steps;
  std::vector<ChannelTick> cells;  // steps.size() x channels, tick by tick

  const ChannelTick &at(size_t step, int channel) const { return cells[step * channels + channel]; }
};

constexpr double kPitchCents = 10.0;

/* Amiga clocks: the NTSC one our design turns MOD periods into frequencies with, and the PAL
 * one libxmp uses for MOD files (the built-module tests prove the latter). */
constexpr double kNtscClock = 3579546.0;
constexpr double kPalClock = 3546895.0;
/* libxmp's period for every other format: 8363 Hz at Amiga period 428. */
constexpr double kReferenceClock = 8363.0 * 428.0;

/* Our loaders and player on the file: at most max_rows rows. */
TickTrace our_tick_trace(const std::string &path, size_t max_rows);

/* libxmp on the file, at most max_rows rows. Frequencies are what libxmp plays: its channel
 * period (Amiga period x 4096) at the PAL clock for MOD files, at kReferenceClock for the rest.
 */
TickTrace reference_tick_trace(const std::string &path, size_t max_rows, bool mod);

/* Frequency in Hz that libxmp plays for a channel period of its frame info. */
double reference_frequency(unsigned period, bool mod);

struct TickAgreement {
  long counted = 0;  // channel-ticks on which at least one player sounds
  long agreeing = 0;
  long sound = 0, pitch = 0, volume = 0, length = 0;  // disagreements by what differs first
  std::string example;  // the first disagreement: where, and what each player does
  double share() const { return counted ? static_cast<double>(agreeing) / counted : 1.0; }
};

/* ref_pitch_scale multiplies the reference's frequencies first (it takes a known clock
 * convention out, see kNtscClock). Ticks are matched by row and by tick within the row; ticks
 * that one player plays and the other does not (a row of different length) disagree on every
 * channel that sounds there. */
TickAgreement compare_traces(const TickTrace &ours, const TickTrace &ref, double ref_pitch_scale);

/* |cents| between two frequencies; a large number when either is not positive. */
double cents_apart(double a, double b);

#endif
