/* tick_agreement.cpp - channel-tick verdicts between two traces. */
#include <cmath>
#include <cstdio>

#include "tests/fidelity/tick_trace.h"

namespace {

// A note that is on at volume 0 counts as silent.
bool sounds(const ChannelTick &t) { return t.on && t.volume > 0; }

// scale is applied only to the reference's frequency; our side is described with 1.
std::string describe(const ChannelTick &t, double scale) {
  if (!t.on) return "silent";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f Hz vol %d smp %d", t.hz * scale, t.volume, t.sample);
  return buf;
}

// What differs first.
enum Verdict { kAgree, kSound, kPitch, kVolume };

// The checks run in order sound, pitch, volume, so a tick that differs in both pitch and volume
// counts as a pitch disagreement.
Verdict judge(const ChannelTick &o, const ChannelTick &r, double scale) {
  const bool so = sounds(o), sr = sounds(r);
  if (!so && !sr) return kAgree;
  if (so != sr) {
    // Silence is volume 0: a sounding side at volume 1 is within one step of it.
    const int loud = so ? o.volume : r.volume;
    return loud <= 1 || o.at_end ? kAgree : kSound;
  }
  // 440 Hz against 442 Hz is 1200 * log2(442/440), about 7.9 cents, within kPitchCents.
  if (cents_apart(o.hz, r.hz * scale) > kPitchCents) return kPitch;
  if (std::abs(o.volume - r.volume) > 1) return kVolume;
  return kAgree;
}

}  // namespace

double cents_apart(double a, double b) {
  // Both sides sound here, so a non-positive frequency on either gives 1e9, which always exceeds
  // kPitchCents.
  if (a <= 0 || b <= 0) return 1e9;
  return std::fabs(1200.0 * std::log2(a / b));
}

TickAgreement compare_traces(const TickTrace &ours, const TickTrace &ref, double scale) {
  TickAgreement result;
  // Channels past the smaller trace's count are never compared.
  const int channels = ours.channels < ref.channels ? ours.channels : ref.channels;
  auto note = [&](const TickStep &at, int c, const std::string &what) {
    // Only the first disagreement found is kept as the example.
    if (!result.example.empty()) return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "position %d, row %d, tick %d, channel %d: ", at.position,
                  at.row, at.tick_in_row, c);
    result.example = buf + what;
  };
  // Ticks whose partner is missing on the other side: every channel that sounds there counts.
  auto unmatched = [&](const TickTrace &t, size_t i, bool ours_side) {
    for (int c = 0; c < channels; c++) {
      if (!sounds(t.at(i, c))) continue;
      // An unmatched sounding channel is counted and filed under length, never as agreeing.
      result.counted++;
      result.length++;
      note(t.steps[i], c,
           ours_side ? "ours " + describe(t.at(i, c), 1) + ", libxmp has no such tick"
                     : "ours has no such tick, libxmp " + describe(t.at(i, c), scale));
    }
  };
  size_t i = 0, j = 0;
  // Both step lists rise in (row_index, tick_in_row), so they are walked like a merge of two
  // sorted lists until both run out.
  while (i < ours.steps.size() || j < ref.steps.size()) {
    const bool have_o = i < ours.steps.size(), have_r = j < ref.steps.size();
    if (have_o && have_r && ours.steps[i].row_index == ref.steps[j].row_index &&
        ours.steps[i].tick_in_row == ref.steps[j].tick_in_row) {
      for (int c = 0; c < channels; c++) {
        const ChannelTick &o = ours.at(i, c), &r = ref.at(j, c);
        if (!sounds(o) && !sounds(r)) continue;
        result.counted++;
        const Verdict v = judge(o, r, scale);
        switch (v) {
          case kAgree: result.agreeing++; break;
          case kSound: result.sound++; break;
          case kPitch: result.pitch++; break;
          case kVolume: result.volume++; break;
        }
        if (v != kAgree)
          note(ours.steps[i], c, "ours " + describe(o, 1) + ", libxmp " + describe(r, scale));
      }
      i++;
      j++;
      continue;
    }
    // Out of step: the side that is behind (earlier row, or same row and earlier tick) plays a
    // tick the other does not.
    const bool ours_behind =
        have_o && (!have_r || ours.steps[i].row_index < ref.steps[j].row_index ||
                   (ours.steps[i].row_index == ref.steps[j].row_index &&
                    ours.steps[i].tick_in_row < ref.steps[j].tick_in_row));
    // Example: ours at row 3 tick 5 against libxmp at row 4 tick 0 means our row 3 is longer, so
    // our tick is unmatched. Once one side runs out, the other is always the one behind.
    if (ours_behind)
      unmatched(ours, i++, true);
    else
      unmatched(ref, j++, false);
  }
  return result;
}
