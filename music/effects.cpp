// Effects: the row action of each effect code, the volume column, the per-tick actions and the
// every-tick steps (vibrato, tremolo, S3M slides). They change only a channel record and a few
// player globals; the voice update in tick.cpp turns the result into sound.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "music/player.h"

// Thirty-two entries, read by wave_offset at index (q >> 2) & 31, so each entry covers four steps
// of the signed 8-bit wave position. Entries rise from 0 to 255 and fall back again; wave_offset
// adds the sign for the negative half of the cycle.
const int sine_table[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                            224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                            212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

namespace {

// High and low nibble of the parameter's low byte: 0xA3 gives 10 and 3.
int hi(int p) { return (p >> 4) & 15; }
int lo(int p) { return p & 15; }
// Folds any int into a signed 8-bit value: 130 becomes -126 and -130 becomes 126. Vibrato and
// tremolo positions pass through it, so they stay within -128..127.
int wrap8(int v) { return static_cast<int8_t>(static_cast<uint8_t>(v & 255)); }

// Values 0..254 for the random waveform; the tick's own generator keeps it off the C library.
int random_255() {
  // One xorshift step on player.random_state. A zero state maps to zero forever, so the result
  // would then always be 0.
  unsigned x = player.random_state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  player.random_state = x;
  return static_cast<int>(x % 255u);
}

void clamp_volume(CHANNEL_STATE *ch) { ch->volume = std::clamp(ch->volume, 0, 64); }

// (p & 255) > 15 means the high nibble is set, and the high nibble then wins: 0x34 slides up by 3
// even though the low nibble is nonzero. A zero parameter leaves vol_slide as it was.
void volume_slide_setup(CHANNEL_STATE *ch, int p) {
  if ((p & 255) > 15)
    ch->vol_slide = hi(p);
  else if (lo(p) != 0)
    ch->vol_slide = -lo(p);
}

// The slide is switched on even for a zero parameter, which keeps the last speed. Otherwise a set
// high nibble slides up; failing that, the low nibble slides down, so 0x05 gives -5.
void xm_volume_slide_setup(CHANNEL_STATE *ch, int p) {
  ch->xm_vol_slide_on = -1;
  if (p != 0) ch->xm_vol_slide_speed = hi(p) != 0 ? hi(p) : -lo(p);
}

// x = 15 with y set is a fine slide down by y; y = 15 with x set is a fine slide up by x; one zero
// nibble gives a per-tick slide. 0xFF takes the first branch (fine down by 15) and 0x0F the fourth
// (down 15 per tick). Each branch zeroes the other field. A zero parameter only switches the slide
// on, keeping both stored values.
void s3m_volume_slide_setup(CHANNEL_STATE *ch, int p) {
  const int x = hi(p), y = lo(p);
  if (x == 15 && y != 0) {
    ch->s3m_vol_slide_fine = -y;
    ch->s3m_vol_slide_speed = 0;
  } else if (y == 15 && x != 0) {
    ch->s3m_vol_slide_fine = x;
    ch->s3m_vol_slide_speed = 0;
  } else if (y == 0 && x != 0) {
    ch->s3m_vol_slide_speed = x;
    ch->s3m_vol_slide_fine = 0;
  } else if (x == 0 && y != 0) {
    ch->s3m_vol_slide_speed = -y;
    ch->s3m_vol_slide_fine = 0;
  } else if (p != 0) {
    return;  // both nibbles set, neither 15: not a slide
  }
  ch->s3m_vol_slide_on = -1;
}

// direction -1: up (periods fall), +1: down.
void s3m_porta_setup(CHANNEL_STATE *ch, int p, int direction) {
  // Without a sounding period the effect is ignored and not switched on. 1..223 is a per-tick
  // speed of 4 * p. 224..239 is an extra fine step of the low nibble. 240..255 is a fine step of
  // four times the low nibble, so 0xF2 gives 8. Zero keeps both stored values; abs then direction
  // re-signs them, so a remembered speed serves either direction.
  if (ch->period == 0) return;
  p &= 255;
  if (p >= 1 && p <= 223) {
    ch->s3m_porta_speed = 4 * p;
    ch->s3m_porta_fine = 0;
  } else if (p >= 224 && p <= 239) {
    ch->s3m_porta_fine = p & 15;
    ch->s3m_porta_speed = 0;
  } else if (p >= 240) {
    ch->s3m_porta_fine = 4 * (p & 15);
    ch->s3m_porta_speed = 0;
  }
  ch->s3m_porta_speed = direction * std::abs(ch->s3m_porta_speed);
  ch->s3m_porta_fine = direction * std::abs(ch->s3m_porta_fine);
  ch->s3m_porta_on = -1;
}

// c: the target as a cell note (with relative note), 0 for none.
void tone_porta_setup(CHANNEL_STATE *ch, int speed, int c) {
  // speed 0 keeps the stored speed and c 0 keeps the stored target. The speed is kept as a
  // magnitude, then signed so that tone_porta_step's subtraction heads toward the target: a target
  // period above the current one makes it negative.
  if (ch->period == 0) return;
  if (speed > 0) ch->tone_porta_speed = 4 * speed;
  if (c > 0) {
    // XM notes are 1-based; frequency notes are the target itself, as a note start reads them.
    const int n = (player.mod_flags & FLAG_XM) ? c - 1 : c;
    ch->tone_porta_target = note_to_period_flags(player.mod_flags, n, ch->tuning);
  }
  ch->tone_porta_speed = std::abs(ch->tone_porta_speed);
  if (ch->tone_porta_target > ch->period) ch->tone_porta_speed = -ch->tone_porta_speed;
  if (ch->tone_porta_target != 0) ch->tone_porta_on = -1;
}

// The clamp stops the slide exactly on the target from either side. Example: period 500, target
// 480, speed 8 gives 492, 484, then 480, and it stays there.
void tone_porta_step(CHANNEL_STATE *ch) {
  ch->period -= ch->tone_porta_speed;
  if (ch->tone_porta_speed > 0 && ch->period < ch->tone_porta_target)
    ch->period = ch->tone_porta_target;
  else if (ch->tone_porta_speed < 0 && ch->period > ch->tone_porta_target)
    ch->period = ch->tone_porta_target;
  ch->out_period = ch->period;
}

// A zero nibble keeps the previous speed or depth. That is how the vibrato-plus-slide effects,
// called with p 0, continue an earlier vibrato. shift 7 (fine) makes the swing a quarter of shift
// 5's.
void vibrato_setup(CHANNEL_STATE *ch, int p, int shift) {
  if (ch->period == 0) return;
  ch->vibrato_on = -1;
  ch->vibrato_shift = shift;
  if ((p & 255) > 15) ch->vibrato_speed = 4 * hi(p);
  if (lo(p) != 0) ch->vibrato_depth = lo(p);
}

// Unlike vibrato it needs no sounding period; shift 7 (fine) halves the swing of shift 6.
void tremolo_setup(CHANNEL_STATE *ch, int p, int shift) {
  ch->tremolo_on = -1;
  ch->tremolo_shift = shift;
  if ((p & 255) > 15) ch->tremolo_speed = 4 * hi(p);
  if (lo(p) != 0) ch->tremolo_depth = lo(p);
}

// Offset of a vibrato or tremolo wave at position pos: signed, scaled by depth and shift.
int wave_offset(int pos, int wave, int depth, int shift) {
  // Bits 2..6 of the wrapped position pick the table step; the sign picks the half of the cycle.
  // Wave 1 is a ramp, 2 a square of constant size, 3 random. Example: pos 64, sine, depth 4, shift
  // 5 gives (255 * 4) >> 5 = 31.
  const int q = wrap8(pos);
  const int i = (q >> 2) & 31;
  int e;
  switch (wave & 3) {
    case 0: e = sine_table[i]; break;
    case 1: e = q < 0 ? 255 - 8 * i : 8 * i; break;
    case 2: e = 255; break;
    default: e = random_255(); break;
  }
  const int d = (e * depth) >> (shift & 31);
  return q < 0 ? -d : d;
}

// Codes 1..5 subtract 1, 2, 4, 8, 16; 6 and 7 scale by two thirds and one half; 9..13 add; 14 and
// 15 scale by three halves and two. 0 and 8 keep v. Nothing is clamped here: volume 3 with code 5
// gives -13.
int retrig_volume(int v, int change) {
  switch (change) {
    case 1: return v - 1;
    case 2: return v - 2;
    case 3: return v - 4;
    case 4: return v - 8;
    case 5: return v - 16;
    case 6: return (2 * v) / 3;
    case 7: return v >> 1;
    case 9: return v + 1;
    case 10: return v + 2;
    case 11: return v + 4;
    case 12: return v + 8;
    case 13: return v + 16;
    case 14: return (3 * v) / 2;
    case 15: return 2 * v;
    default: return v;
  }
}

void extended_row_action(CHANNEL_STATE *ch, int p) {
  const int v = extended_value(p);
  switch (extended_command(p)) {
    case EX_FINE_PORTA_UP:
      // Up and down share fine_porta_memory, stored as 4 * v and then signed negative for up. A
      // zero value reuses the memory only if it was last used upwards. Example: E1 with v 3 on
      // period 500 gives memory -12 and period 488.
      if (ch->period == 0) break;
      if (v != 0)
        ch->fine_porta_memory = 4 * v;
      else if (ch->fine_porta_memory > 0)
        break;  // the memory was last used downwards
      ch->fine_porta_memory = -std::abs(ch->fine_porta_memory);
      ch->period += ch->fine_porta_memory;
      break;
    case EX_FINE_PORTA_DOWN:
      if (ch->period == 0) break;
      if (v != 0)
        ch->fine_porta_memory = 4 * v;
      else if (ch->fine_porta_memory < 0)
        break;
      ch->fine_porta_memory = std::abs(ch->fine_porta_memory);
      ch->period += ch->fine_porta_memory;
      break;
    case EX_GLISSANDO: ch->glissando = v != 0 ? -1 : 0; break;
    case EX_VIBRATO_WAVE: ch->vibrato_wave = v; break;
    case EX_TREMOLO_WAVE: ch->tremolo_wave = v; break;
    // 17 * v spreads v 0..15 over 0..255.
    case EX_SET_PAN: ch->pan = 17 * v; break;
    case EX_RETRIG: ch->retrig_interval = v; break;
    case EX_FINE_VOLSLIDE_UP: ch->volume += v; break;
    case EX_FINE_VOLSLIDE_DOWN: ch->volume -= v; break;
    // v 0 cuts at once; otherwise tick_actions zeroes the volume on the tick equal to v.
    case EX_NOTE_CUT:
      ch->note_cut = v;
      if (v == 0) ch->volume = 0;
      break;
    case EX_NOTE_DELAY: ch->note_delay = v; break;
    // Rotates the nibble by eight: v 0..7 map to 136..255 and v 8..15 to 0..119.
    case EX_S3M_SET_PAN: ch->pan = v <= 7 ? 17 * (v + 8) : 17 * (v - 8); break;
    case EX_XM_FINE_PORTA_UP:
      if (ch->period == 0) break;
      // Unlike the effects above, up and down each keep their own signed memory.
      if (v != 0) ch->xm_fine_up_memory = -4 * v;
      ch->period += ch->xm_fine_up_memory;
      break;
    case EX_XM_FINE_PORTA_DOWN:
      if (ch->period == 0) break;
      if (v != 0) ch->xm_fine_down_memory = 4 * v;
      ch->period += ch->xm_fine_down_memory;
      break;
    case EX_XM_FINE_VOLSLIDE_UP:
      if (v != 0) ch->fine_vol_up_memory = v;
      // out_volume moves too, so the output of this row already shows the change.
      ch->volume += ch->fine_vol_up_memory;
      ch->out_volume += ch->fine_vol_up_memory;
      break;
    case EX_XM_FINE_VOLSLIDE_DOWN:
      if (v != 0) ch->fine_vol_down_memory = -v;
      ch->volume += ch->fine_vol_down_memory;
      ch->out_volume += ch->fine_vol_down_memory;
      break;
    default: break;  // EX_PATTERN_LOOP and EX_PATTERN_DELAY act in the row reader's first pass
  }
}

}  // namespace

// For XM, s is an instrument, and the channel's note picks the sample through note_sample. An
// instrument or note out of range falls back to the module's last sample. An index still outside
// the table, or no sample_info, returns the channel's current volume.
int sample_default_volume(const ZODED *m, const CHANNEL_STATE *ch, int s) {
  int index = s;
  if (m->flags & FLAG_XM) {
    const int n = ch->note;
    index = m->sample_count - 1;
    if (n >= 0 && n <= 95 && s >= 0 && s < m->instrument_count && m->instruments) {
      const int mapped = m->instruments[s].note_sample[n];
      if (mapped >= 0 && mapped < m->sample_count) index = mapped;
    }
  }
  if (index < 0 || index >= m->sample_count || !m->sample_info) return ch->volume;
  return m->sample_info[index].volume;
}

// Walks the note grid with k, assuming periods fall as k grows, up to the first note whose period
// is at or below a. It then jumps s notes further and repeats until the jumped-to period lies
// strictly below a. For non-XM, grid(k) halves octave0_table[k % 12] once per octave and gives 0
// past octave 30.
int arpeggio_note(int a, int s) {
  const bool xm = (player.mod_flags & FLAG_XM) != 0;
  auto grid = [](int k) { return k / 12 >= 31 ? 0 : octave0_table[k % 12] >> (k / 12); };
  int r = a, k = 0;
  // The search ends on any sane period; the bound stops it on periods off every grid.
  for (int guard = 0; r >= a; guard++) {
    if (guard > 400) return a;
    if (xm) {
      k++;
      if (note_to_period_flags(player.mod_flags, k, 0) <= a) {
        k += s;
        r = note_to_period_flags(player.mod_flags, k, 0);
      }
    } else {
      if (grid(k) <= a) {
        k += s;
        r = grid(k);
      }
      k++;
    }
  }
  return r;
}

void effect_row_action(CHANNEL_STATE *ch, const NOTE_INFO *cell) {
  const int p = cell->parameter;
  const int x = hi(p), y = lo(p);
  // note_target includes the instrument's relative note and plain_target does not. The XM
  // tone-porta-and-slide uses the former; the other two combined tone-porta effects use the
  // latter.
  const int note_target = cell->note >= 1 ? cell->note + ch->relative_note : 0;
  const int plain_target = cell->note >= 1 ? cell->note : 0;
  switch (cell->effect) {
    case FX_ARPEGGIO:
      if (ch->period != 0 && p != 0) {
        ch->arpeggio = p;
        ch->arpeggio_on = -1;
      }
      break;
    // porta_on is set even without a period. The speed is stored as a magnitude and signed per
    // direction, so a zero parameter reuses the last speed whichever way this effect slides.
    case FX_PORTA_UP:
    case FX_PORTA_DOWN:
      ch->porta_on = -1;
      if (p != 0) ch->porta_speed = 4 * p;
      ch->porta_speed = std::abs(ch->porta_speed);
      if (cell->effect == FX_PORTA_UP) ch->porta_speed = -ch->porta_speed;
      break;
    case FX_TONE_PORTA: tone_porta_setup(ch, p, note_target); break;
    case FX_VIBRATO: vibrato_setup(ch, p, 5); break;
    case FX_TONE_PORTA_VOLSLIDE:
      tone_porta_setup(ch, 0, plain_target);
      volume_slide_setup(ch, p);
      break;
    case FX_VIBRATO_VOLSLIDE:
      vibrato_setup(ch, 0, 5);
      volume_slide_setup(ch, p);
      break;
    case FX_TREMOLO: tremolo_setup(ch, p, 6); break;
    case FX_SET_PAN: ch->pan = p; break;
    // Only acts when the cell names a note or sample. It forces a trigger. 0x10 gives offset 4096,
    // and a zero parameter keeps the previous offset.
    case FX_SAMPLE_OFFSET:
      if (cell->note > 0 || cell->sample > 0) {
        ch->offset_pending = -1;
        ch->trigger = -1;
        if (p != 0) ch->offset = 256 * p;
      }
      break;
    case FX_VOLSLIDE: volume_slide_setup(ch, p); break;
    case FX_SET_VOLUME: ch->volume = p; break;
    case FX_EXTENDED: extended_row_action(ch, p); break;
    case FX_S3M_VOLSLIDE: s3m_volume_slide_setup(ch, p); break;
    case FX_S3M_PORTA_DOWN: s3m_porta_setup(ch, p, 1); break;
    case FX_S3M_PORTA_UP: s3m_porta_setup(ch, p, -1); break;
    // Adding 257 adds one to each count: bits 8..12 hold x + 1 ticks on and bits 0..4 hold y + 1
    // ticks off. Example: 0x23 gives 772, that is 3 on and 4 off.
    case FX_TREMOR:
      ch->tremor_on = -1;
      ch->tremor_times = (x * 256 + y) + 257;
      break;
    case FX_S3M_ARPEGGIO:
      if (ch->period != 0) {
        ch->arpeggio_on = -1;
        if (p != 0) ch->arpeggio = p;
      }
      break;
    case FX_S3M_VIBRATO_VOLSLIDE:
      vibrato_setup(ch, 0, 5);
      s3m_volume_slide_setup(ch, p);
      break;
    case FX_S3M_TONE_PORTA_VOLSLIDE:
      tone_porta_setup(ch, 0, plain_target);
      s3m_volume_slide_setup(ch, p);
      break;
    case FX_RETRIG_VOLSLIDE:
      if (p != 0) {
        ch->retrig_vol_interval = y;
        ch->retrig_vol_change = x;
      }
      ch->retrig_vol_on = -1;
      break;
    case FX_FINE_TREMOLO: tremolo_setup(ch, p, 7); break;
    case FX_FINE_VIBRATO: vibrato_setup(ch, p, 7); break;
    // 1..128 maps onto 1..255 through 2p - 1; values above 128 leave pan unchanged.
    case FX_S3M_SET_PAN:
      if (p == 0)
        ch->pan = 0;
      else if (p >= 1 && p <= 128)
        ch->pan = 2 * p - 1;
      break;
    case FX_XM_PORTA_UP:
      if (ch->period != 0) {
        ch->xm_porta_up_on = -1;
        // Stored already signed, so up and down keep separate memories; tick_actions floors the
        // period at 40 for this direction.
        if (p != 0) ch->xm_porta_up_speed = -4 * p;
      }
      break;
    case FX_XM_PORTA_DOWN:
      if (ch->period != 0) {
        ch->xm_porta_down_on = -1;
        if (p != 0) ch->xm_porta_down_speed = 4 * p;
      }
      break;
    case FX_XM_TONE_PORTA_VOLSLIDE:
      tone_porta_setup(ch, 0, note_target);
      xm_volume_slide_setup(ch, p);
      break;
    case FX_XM_VIBRATO_VOLSLIDE:
      vibrato_setup(ch, 0, 5);
      xm_volume_slide_setup(ch, p);
      break;
    case FX_XM_VOLSLIDE: xm_volume_slide_setup(ch, p); break;
    case FX_KEY_OFF:
      ch->key_off = -1;
      // With no volume envelope the key off silences the channel at once.
      if (!(ch->vol_env.type & ENV_ON)) ch->volume = 0;
      break;
    case FX_SET_ENVELOPE_POSITION: envelope_set_position(&ch->vol_env, p); break;
    case FX_PAN_SLIDE:
      // A set high nibble slides right by x; otherwise the low nibble slides left by y. The zero
      // parameter reuses the memory.
      if (p != 0) ch->pan_slide_memory = x != 0 ? x : -y;
      ch->pan_slide = ch->pan_slide_memory;
      break;
    case FX_EXTRA_FINE_PORTA:
      if (ch->period == 0) break;
      // x 1 slides up and x 2 down, each with its own memory; reset_channel keeps both memories
      // across a new song.
      if (x == 1) {
        if (y != 0) ch->extra_fine_up_memory = -y;
        ch->period += ch->extra_fine_up_memory;
      } else if (x == 2) {
        if (y != 0) ch->extra_fine_down_memory = y;
        ch->period += ch->extra_fine_down_memory;
      }
      break;
    default: break;  // flow effects act in the row reader; unknown codes do nothing
  }
}

// b is a volume-column byte. 16..80 sets volume 0..64; 96..127 is a per-tick slide down or up;
// 128..159 is a one-off fine step; 160..175 sets only the vibrato speed; 176..191 vibrato depth;
// 192..207 pan 17 * d; 208..239 pan slides with memory. 240..255 is tone porta at 64 * d period
// units after tone_porta_setup's factor of four. 0..15 and 81..95 only clamp.
void volume_column_action(CHANNEL_STATE *ch, int b, int note) {
  const int d = b & 15;
  if (b >= 16 && b <= 80) {
    ch->volume = b - 16;
  } else if (b >= 96 && b <= 111) {
    ch->vol_slide = -d;
  } else if (b >= 112 && b <= 127) {
    ch->vol_slide = d;
  } else if (b >= 128 && b <= 143) {
    ch->volume -= d;
  } else if (b >= 144 && b <= 159) {
    ch->volume += d;
  } else if (b >= 160 && b <= 175) {
    ch->vibrato_speed = 4 * d;
  } else if (b >= 176 && b <= 191) {
    vibrato_setup(ch, d, 5);
  } else if (b >= 192 && b <= 207) {
    ch->pan = 17 * d;
  } else if (b >= 208 && b <= 223) {
    if (d != 0) ch->vol_pan_left_memory = -d;
    ch->pan_slide = ch->vol_pan_left_memory;
  } else if (b >= 224 && b <= 239) {
    if (d != 0) ch->vol_pan_right_memory = d;
    ch->pan_slide = ch->vol_pan_right_memory;
  } else if (b >= 240 && b <= 255) {
    tone_porta_setup(ch, 16 * d, note >= 1 ? note + ch->relative_note : 0);
  }
  clamp_volume(ch);
}

void tick_actions(CHANNEL_STATE *ch) {
  const int t = player.tick;
  // 0 % n is 0, so tick 0 also fires. An interval below 1 disables it and keeps the modulo off
  // zero.
  if (ch->retrig_vol_on && ch->retrig_vol_interval >= 1 && t % ch->retrig_vol_interval == 0) {
    ch->trigger = -1;
    ch->volume = retrig_volume(ch->volume, ch->retrig_vol_change);
    ch->out_volume = retrig_volume(ch->out_volume, ch->retrig_vol_change);
  }
  if (ch->arpeggio_on) {
    // Cycles base, high nibble, low nibble every three ticks: arpeggio 0x47 on tick 4 uses 4.
    switch (t % 3) {
      case 0: ch->out_period = ch->period; break;
      case 1: ch->out_period = arpeggio_note(ch->period, hi(ch->arpeggio)); break;
      default: ch->out_period = arpeggio_note(ch->period, lo(ch->arpeggio)); break;
    }
  }
  if (ch->porta_on) {
    ch->period += ch->porta_speed;
    ch->out_period += ch->porta_speed;
  }
  if (ch->vol_slide != 0) {
    ch->volume += ch->vol_slide;
    ch->out_volume += ch->vol_slide;
  }
  // The nonzero check keeps the modulo off zero.
  if (ch->retrig_interval != 0 && t % ch->retrig_interval == 0) ch->trigger = -1;
  if (ch->note_cut != 0 && ch->note_cut == t) ch->volume = ch->out_volume = 0;
  if (ch->tone_porta_on) tone_porta_step(ch);
  // Holds the trigger off on every tick until the delay tick, then fires once and clears the
  // delay.
  if (ch->note_delay != 0) {
    if (t == ch->note_delay) {
      ch->trigger = -1;
      ch->note_delay = 0;
    } else {
      ch->trigger = 0;
    }
  }
  if (ch->tremor_on) {
    // The first on ticks of each on + off cycle sound and the rest are silent. With 3 on and 4
    // off, counts 0..2 play and 3..6 are silent. The modulo runs first, so a new setting keeps the
    // count in range; a zero total is skipped to avoid dividing by zero.
    const int on = (ch->tremor_times >> 8) & 31, off = ch->tremor_times & 31;
    if (on + off > 0) {
      ch->tremor_count %= on + off;
      ch->out_volume = ch->tremor_count < on ? ch->volume : 0;
      ch->tremor_count++;
    }
  }
  if (ch->xm_vol_slide_on) {
    ch->volume += ch->xm_vol_slide_speed;
    ch->out_volume += ch->xm_vol_slide_speed;
  }
  if (ch->xm_porta_up_on) {
    ch->period += ch->xm_porta_up_speed;
    ch->out_period += ch->xm_porta_up_speed;
    // Only this direction is floored at 40; the down slide has no ceiling.
    if (ch->period < 40) ch->period = 40;
    if (ch->out_period < 40) ch->out_period = 40;
  }
  if (ch->xm_porta_down_on) {
    ch->period += ch->xm_porta_down_speed;
    ch->out_period += ch->xm_porta_down_speed;
  }
  if (ch->pan_slide != 0) {
    ch->pan += ch->pan_slide;
    ch->out_pan += ch->pan_slide;
  }
  if (ch->global_slide_on) {
    player.cur_global_volume = std::clamp(player.cur_global_volume + ch->global_slide, 0, 64);
  }
}

void every_tick_steps(CHANNEL_STATE *ch) {
  // On tick 0 the wave is applied but not advanced. Each S3M slide keeps a fine step for tick 0
  // and a speed for later ticks, and its setup zeroes one of the two, so a slide acts either on
  // tick 0 alone or on every later tick.
  const bool first = player.tick == 0;
  if (ch->vibrato_on) {
    ch->out_period =
        ch->period + wave_offset(ch->vibrato_pos, ch->vibrato_wave, ch->vibrato_depth, ch->vibrato_shift);
    if (!first) ch->vibrato_pos = wrap8(ch->vibrato_pos + ch->vibrato_speed);
  }
  if (ch->tremolo_on) {
    ch->out_volume =
        ch->volume + wave_offset(ch->tremolo_pos, ch->tremolo_wave, ch->tremolo_depth, ch->tremolo_shift);
    if (!first) ch->tremolo_pos = wrap8(ch->tremolo_pos + ch->tremolo_speed);
  }
  if (ch->s3m_vol_slide_on) {
    const int step = first ? ch->s3m_vol_slide_fine : ch->s3m_vol_slide_speed;
    ch->volume += step;
    ch->out_volume += step;
  }
  if (ch->s3m_porta_on) {
    const int step = first ? ch->s3m_porta_fine : ch->s3m_porta_speed;
    ch->period += step;
    ch->out_period += step;
  }
}
