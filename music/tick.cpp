// The tick: walks the song (seeks, delays, row advance, jumps, breaks, loops, song end), reads
// each row on its first tick, runs the effects, and pushes every channel into its voice.
// Runs on Allegro's timer thread; allocates nothing, locks nothing, does no I/O.
#include <algorithm>
#include <cstdint>

#include "music/inspect.h"
#include "music/player.h"
#include "music/voice.h"

namespace {

// Stands in for any cell outside a pattern: no sample, no note, an empty volume column, and effect
// 0 with parameter 0.
const NOTE_INFO empty_cell = {0, 0, 0, 0, 0};

// The orders table holds 256 entries, so a larger song_length is read as 256.
int song_len(const ZODED *m) { return m->song_length > 256 ? 256 : m->song_length; }

// Positions outside the orders table give -1, which pattern_at treats as no pattern.
int order_at(const ZODED *m, int pos) { return pos >= 0 && pos < 256 ? m->orders[pos] : -1; }

// The pattern at song position pos, or null when the order entry names nothing playable.
const PATTERN_INFO *pattern_at(const ZODED *m, int pos) {
  const int index = order_at(m, pos);
  if (index < 0 || index >= m->pattern_count || !m->patterns) return nullptr;
  const PATTERN_INFO *p = &m->patterns[index];
  // A pattern without cells or with zero rows counts as missing, so rows_at gives it 64 rows and
  // cell_at reads empty cells.
  return p->notes && p->rows > 0 ? p : nullptr;
}

// Channels read in the second pass, given effects and sounded.
int active_channels(const ZODED *m) {
  // Only channels that have both a voice and a channels[] record (64 at most) are sounded; e.g. 32
  // module channels with 16 voices gives 16.
  int n = m->channel_count < player.voice_count ? m->channel_count : player.voice_count;
  return std::clamp(n, 0, 64);
}

bool valid_sample(const ZODED *m, int s) {
  return s >= 0 && s < m->sample_count && m->sample_info && m->samples && m->samples[s].data;
}

// With FLAG_XM: the sample that instrument i plays for 0-based note n.
int select_sample(const ZODED *m, int i, int n) {
  // Falls back to the last sample when the note, the instrument or its table entry is out of
  // range; with no samples this is -1, which valid_sample rejects.
  if (n >= 0 && n <= 95 && i >= 0 && i < m->instrument_count && m->instruments) {
    const int s = m->instruments[i].note_sample[n];
    if (s >= 0 && s < m->sample_count) return s;
  }
  return m->sample_count - 1;
}

void stop_voices() {
  for (int c = 0; c < player.voice_count; c++)
    if (player.voice_table[c] >= 0) voice_ops.voice_stop(player.voice_table[c]);
}

// s is a 0-based instrument index or -1 to keep the current one. Fade, key-off and both envelopes
// restart even when the cell has no note.
void xm_note_start(CHANNEL_STATE *ch, const ZODED *m, int note, int s) {
  ch->key_off = 0;
  ch->fade_volume = 32768;
  ch->fadeout = 0;
  envelope_reset(&ch->vol_env, 64);
  envelope_reset(&ch->pan_env, 32);
  // Cell notes are 1-based; 0, NOTE_CUT and KEY_OFF all give n < 0 and start no sample.
  const int n = note - 1;
  if (n >= 0) {
    ch->note = n;
    if (s >= 0) ch->instrument = s;
    const int sample = select_sample(m, ch->instrument, n);
    if (valid_sample(m, sample)) {
      const SAMPLE_INFO *info = &m->sample_info[sample];
      ch->sample = sample;
      // Default volume and pan come from the sample only when the cell names an instrument; a bare
      // note keeps the channel's levels.
      if (s >= 0) {
        ch->volume = info->volume;
        ch->pan = info->pan;
      }
      ch->relative_note = info->relative_note;
      ch->tuning = info->tuning;
      // The sample's relative note shifts the note index: cell note 49 with relative_note -12
      // plays index 36.
      ch->period = note_to_period_flags(player.mod_flags, n + ch->relative_note, ch->tuning);
      // Asks update_voice to restart the voice with this sample on this tick.
      ch->trigger = -1;
    }
  }
  if (ch->instrument >= 0 && ch->instrument < m->instrument_count && m->instruments) {
    const INSTRUMENT_INFO *in = &m->instruments[ch->instrument];
    ch->fadeout = in->fadeout;
    envelope_setup(&ch->vol_env, in->vol_env_value, in->vol_env_pos, in->vol_env_type,
                   in->vol_env_points, in->vol_loop_start, in->vol_loop_end, in->vol_sustain_start,
                   in->vol_sustain_end);
    envelope_setup(&ch->pan_env, in->pan_env_value, in->pan_env_pos, in->pan_env_type,
                   in->pan_env_points, in->pan_loop_start, in->pan_loop_end, in->pan_sustain_start,
                   in->pan_sustain_end);
  }
}

// f is the cell's note, 0 when there is none. s is a sample index that second_pass has already
// validated, or -1.
void plain_note_start(CHANNEL_STATE *ch, const ZODED *m, int f, int s) {
  if (f > 0) {
    if (s >= 0) {
      ch->sample = s;
      ch->volume = m->sample_info[s].volume;
      ch->tuning = m->sample_info[s].tuning;
    }
    ch->period = note_to_period_flags(player.mod_flags, f, ch->tuning);
    ch->trigger = -1;
  } else if (s >= 0) {
    // A new sample without a note restarts at the old pitch, but only if the channel has a pitch.
    // The same sample only resets volume and tuning.
    if (s != ch->sample && ch->period > 0) ch->trigger = -1;
    ch->sample = s;
    ch->volume = m->sample_info[s].volume;
    ch->tuning = m->sample_info[s].tuning;
  }
}

const NOTE_INFO *cell_at(const ZODED *m, const PATTERN_INFO *p, int c) {
  if (!p || player.row < 0 || player.row >= p->rows) return &empty_cell;
  // The index is computed in 64 bits because rows times channel_count could exceed int.
  return &p->notes[static_cast<int64_t>(player.row) * m->channel_count + c];
}

// Row actions that change the song's flow; every channel of the module takes part.
void first_pass(const ZODED *m, const PATTERN_INFO *p) {
  // Runs over every module channel, including those without a voice, so that flow effects in any
  // channel take effect. Only the first 64 have a channel record.
  for (int c = 0; c < m->channel_count; c++) {
    const NOTE_INFO *cell = cell_at(m, p, c);
    CHANNEL_STATE *ch = c < 64 ? &channels[c] : nullptr;
    if (ch) ch->global_slide_on = ch->loop_jump = 0;
    const int prm = cell->parameter;
    switch (cell->effect) {
      case FX_POSITION_JUMP:
        // break_position and break_row store value + 1, so 0 means no break. A jump keeps a row
        // already chosen by an earlier pattern break; otherwise it goes to row 0.
        player.break_position = prm + 1;
        if (player.loop_song && player.break_position > song_len(m)) player.break_position = 1;
        if (player.break_row == 0) player.break_row = 1;
        break;
      case FX_PATTERN_BREAK:
        // The row is decimal-coded: parameter 0x25 gives row 25, stored as 26.
        if (player.break_position == 0) player.break_position = player.position + 2;
        player.break_row = 10 * (prm / 16) + (prm & 15) + 1;
        if (player.loop_song && player.break_position > song_len(m)) player.break_position = 1;
        // A break naming exactly the target's row count lands on its last row. A break further out
        // is sent to row 0 by run_tick.
        if (player.break_row - 1 >= rows_at(m, player.break_position - 1)) player.break_row--;
        break;
      case FX_SPEED_TEMPO:
        // Values above 32 set the tempo and 1..32 the speed; 0 changes nothing.
        if (prm > 32) {
          player.cur_tempo = prm;
          program_timer();
        } else if (prm >= 1) {
          player.cur_speed = prm;
        }
        break;
      case FX_SET_SPEED:
        if (prm > 0) player.cur_speed = prm;
        break;
      case FX_SET_TEMPO:
        // Parameter 0..15 raises the tempo by that amount and 16..31 lowers it by parameter - 16,
        // e.g. 19 lowers it by 3. This happens once per row.
        if (prm >= 32)
          player.cur_tempo = prm;
        else if (prm >= 0 && prm <= 15)
          player.cur_tempo += prm;
        else if (prm >= 16)
          player.cur_tempo -= prm - 16;
        // Endless slides one way must not overflow; the timer bounds the audible range itself.
        player.cur_tempo = std::clamp(player.cur_tempo, -100000, 100000);
        program_timer();
        break;
      case FX_SET_GLOBAL_VOLUME: player.cur_global_volume = std::clamp(prm, 0, 64); break;
      case FX_GLOBAL_VOLSLIDE:
        if (!ch) break;
        ch->global_slide_on = -1;
        // The high nibble slides up and otherwise the low nibble slides down. A zero parameter
        // keeps the previous amount.
        if ((prm >> 4) & 15)
          ch->global_slide = (prm >> 4) & 15;
        else if (prm & 15)
          ch->global_slide = -(prm & 15);
        break;
      case FX_EXTENDED: {
        const int v = extended_value(prm);
        if (extended_command(prm) == EX_PATTERN_LOOP && ch) {
          // Value 0 marks the loop start. A count below 1 means the loop is done, so a later loop
          // in the pattern starts after this row. Otherwise loop_jump asks run_tick to go back at
          // the end of the row.
          if (v == 0) {
            ch->loop_row = player.row;
          } else {
            ch->loop_count = music_pattern_loop_next_count(ch->loop_count, v);
            if (ch->loop_count < 1)
              ch->loop_row = player.row + 1;
            else
              ch->loop_jump = -1;
          }
        } else if (extended_command(prm) == EX_PATTERN_DELAY) {
          // The delay is counted in ticks: with speed 6, a value of 2 adds 12 ticks.
          player.pattern_delay = v * player.cur_speed;
        }
        break;
      }
      default: break;
    }
  }
}

bool is_tone_porta_cell(const NOTE_INFO *cell) {
  return cell->effect == FX_TONE_PORTA || cell->effect == FX_TONE_PORTA_VOLSLIDE ||
         cell->effect == FX_XM_TONE_PORTA_VOLSLIDE || (cell->volume >= 240 && cell->volume <= 255);
}

void second_pass(const ZODED *m, const PATTERN_INFO *p) {
  const bool xm = (player.mod_flags & FLAG_XM) != 0;
  const int count = active_channels(m);
  for (int c = 0; c < count; c++) {
    const NOTE_INFO *cell = cell_at(m, p, c);
    CHANNEL_STATE *ch = &channels[c];
    // These per-row effect switches are cleared on every row, so an effect lasts only for the row
    // that carries it.
    ch->pan_slide = ch->porta_on = ch->s3m_vol_slide_on = ch->xm_vol_slide_on = 0;
    ch->xm_porta_down_on = ch->xm_porta_up_on = ch->s3m_porta_on = ch->offset_pending = 0;
    ch->tone_porta_on = ch->retrig_vol_on = ch->arpeggio_on = ch->vibrato_on = 0;
    ch->tremolo_on = ch->tremor_on = ch->trigger = ch->note_delay = ch->note_cut = 0;
    ch->vol_slide = ch->retrig_interval = 0;

    int s = cell->sample - 1;
    // A sample number beyond the table names no sample.
    if (!xm && s >= 0 && !valid_sample(m, s)) s = -1;
    if (is_tone_porta_cell(cell)) {
      // With tone portamento, a sample number only resets the volume and the sample keeps playing.
      if (s >= 0) ch->volume = sample_default_volume(m, ch, s);
    } else if (cell->note > 0 || s >= 0) {
      ch->tone_porta_target = 0;
      ch->tremor_count = 0;
      // Waveforms above 2 keep their phase across new notes.
      if (ch->vibrato_wave <= 2) ch->vibrato_pos = 0;
      if (ch->tremolo_wave <= 2) ch->tremolo_pos = 0;
      if (xm)
        xm_note_start(ch, m, cell->note, s);
      else
        plain_note_start(ch, m, cell->note, s);
    }
    if (cell->note == NOTE_CUT) {
      ch->volume = 0;
    } else if (cell->note == KEY_OFF) {
      ch->key_off = -1;
      // Without a volume envelope, key-off silences the note at once.
      if (!(ch->vol_env.type & ENV_ON)) ch->volume = 0;
    }
    if (cell->volume >= 16) volume_column_action(ch, cell->volume, cell->note);
    effect_row_action(ch, cell);
    // The output values start each row from the channel's base values, before later tick steps and
    // voice output read them.
    ch->out_pan = ch->pan;
    ch->out_volume = ch->volume;
    ch->out_period = ch->period;
  }
}

// The pan envelope (0..64, centred at 32) moves the pan by at most its distance to the nearer
// edge. At pan 192 the range is 64: envelope 0 gives 128 and envelope 64 gives 255 after clamping.
int mixed_pan(const CHANNEL_STATE *ch) {
  const int out_pan = std::clamp(ch->out_pan, 0, 255);
  const int d = out_pan < 128 ? 128 - out_pan : out_pan - 128;
  return std::clamp(out_pan + ((std::clamp(ch->pan_env.current, 0, 64) - 32) * (128 - d)) / 32, 0, 255);
}

void update_voice(const ZODED *m, int c) {
  CHANNEL_STATE *ch = &channels[c];
  // A delayed note leaves its voice alone until note_delay is cleared.
  if (ch->note_delay != 0) return;
  const int v = player.voice_table[c];
  if (v < 0) return;
  // Very long slides could overflow; no audible pitch lies this far out.
  ch->period = std::clamp(ch->period, -(1 << 22), 1 << 22);
  ch->out_period = std::clamp(ch->out_period, 4, 1 << 22);
  ch->volume = std::clamp(ch->volume, 0, 64);
  ch->out_volume = std::clamp(ch->out_volume, 0, 64);
  ch->pan = std::clamp(ch->pan, 0, 255);
  ch->out_pan = std::clamp(ch->out_pan, 0, 255);

  const SAMPLE *spl = valid_sample(m, ch->sample) ? &m->samples[ch->sample] : nullptr;
  bool audible = spl != nullptr;
  if (ch->trigger == -1 && spl) {
    voice_ops.reallocate_voice(v, spl);
    player.voice_sample[c] = spl;
    const int loop = m->sample_info[ch->sample].loop;
    if (loop & LOOP_ON) voice_ops.voice_set_playmode(v, PLAYMODE_LOOP);
    // Ping-pong is set after LOOP_ON, so a sample with both bits loops back and forth.
    if (loop & LOOP_PINGPONG) voice_ops.voice_set_playmode(v, PLAYMODE_LOOP | PLAYMODE_BIDIR);
  }
  if (ch->offset_pending == -1) {
    // An offset past the sample's end would send the mixer outside the data: the note is mute.
    if (spl && ch->offset >= 0 && ch->offset < static_cast<int>(spl->len))
      voice_ops.voice_set_position(v, ch->offset);
    else
      audible = false;
    ch->offset_pending = 0;
  }
  if (ch->period > 0) {
    // pitch_ratio is a percentage: 8363 Hz at 150 gives 12544 Hz. The product is computed in 64
    // bits.
    const int64_t f = static_cast<int64_t>(period_to_frequency_flags(player.mod_flags, ch->out_period)) *
                      player.pitch_ratio.load(std::memory_order_relaxed) / 100;
    voice_ops.voice_set_frequency(v, static_cast<int>(f));
  }
  envelope_step(&ch->vol_env, 64, ch->key_off);
  envelope_step(&ch->pan_env, 32, ch->key_off);
  voice_ops.voice_set_volume(v, mixed_volume(ch));
  voice_ops.voice_set_pan(v, mixed_pan(ch));
  // After key-off, fade_volume falls from 32768 by fadeout each tick; fadeout 1024 reaches 0 after
  // 32 ticks. The level already set uses the value from before this step.
  if (ch->key_off == -1) {
    ch->fade_volume = std::clamp(ch->fade_volume - ch->fadeout, 0, 32768);
  }
  // A trigger whose sample is missing, or whose offset is past the sample's end, stops the voice
  // instead of starting it.
  if (ch->trigger == -1) {
    if (audible)
      voice_ops.voice_start(v);
    else
      voice_ops.voice_stop(v);
    ch->trigger = 0;
  }
}

void run_tick(ZODED *m) {
  // Seek requested by the control operations.
  if (player.skip_pending) {
    player.row = 0;
    // skip_target is stored as position + 1. tick becomes 0 below, so the target's first row is
    // read on this same tick.
    player.position = player.skip_target - 1;
    player.pattern = order_at(m, player.position);
    player.tick = -1;
    player.skip_pending = player.skip_target = player.break_row = player.break_position = 0;
    for (int c = 0; c < player.voice_count; c++) {
      channels[c].tone_porta_target = channels[c].loop_row = channels[c].loop_count = 0;
    }
    for (int c = 0; c < player.voice_count; c++) {
      channels[c].volume = 0;
      if (player.voice_table[c] >= 0) {
        voice_ops.voice_set_volume(player.voice_table[c], 0);
        voice_ops.voice_stop(player.voice_table[c]);
      }
    }
    // A seek to position 0 restarts the whole song and its state instead.
    if (player.position == 0) {
      play_unguarded(m, player.loop_song);
      return;
    }
  }

  player.tick++;

  // During a pattern delay the tick count stays at or above speed, and these ticks run no effects
  // and leave the voices untouched.
  if (player.tick >= player.cur_speed && player.pattern_delay > 0) {
    player.pattern_delay--;
    return;
  }

  if (player.tick >= player.cur_speed) {
    player.tick = 0;
    const int loopers = active_channels(m);
    for (int c = 0; c < loopers; c++) {
      // Checked before the break fields are applied, so a pattern-loop jump overrides a break from
      // the same row; among loops, the last channel wins.
      if (channels[c].loop_jump && channels[c].loop_count > 0) {
        player.break_row = channels[c].loop_row + 1;
        player.break_position = player.position + 1;
      }
    }
    if (player.break_row != 0) {
      player.row = player.break_row - 1;
      player.position = player.break_position - 1;
      player.pattern = order_at(m, player.position);
      player.break_row = player.break_position = 0;
      // A break can still aim past the target pattern's last row: start it from the top.
      if (player.row >= rows_at(m, player.position)) player.row = 0;
    } else {
      player.row++;
      if (player.row >= rows_at(m, player.position)) {
        player.row = 0;
        player.position++;
        player.pattern = order_at(m, player.position);
        // Pattern-loop state never carries over into a new position.
        for (int c = 0; c < player.voice_count; c++) channels[c].loop_row = channels[c].loop_count = 0;
      }
    }
  }

  if (player.position >= song_len(m)) {
    stop_voices();
    // A song without positions has nothing to loop: it ends as if played once.
    if (player.loop_song == 0 || song_len(m) <= 0) {
      player.current_module.store(nullptr);
      player.playing.store(0);
      player.song_ended.store(-1);
      return;
    }
    // A restart at or past the song's end would seek past it again on every tick, silent for
    // ever while the song counts as playing: such a restart (and a negative one) is position 0.
    const int restart = m->restart_position;
    // Example: restart_position 2 in a 10-position song seeks with 3, which is position 2.
    play_unguarded(m, -1);
    seek_unguarded(restart >= 0 && restart < song_len(m) ? restart + 1 : 1);
    return;
  }

  const int count = active_channels(m);
  if (player.tick == 0) {
    const PATTERN_INFO *p = pattern_at(m, player.position);
    // Counts the rows that music_walk_step watches for.
    player.rows_read.fetch_add(1, std::memory_order_relaxed);
    // The flow pass runs first, so that it resets each channel's loop_jump and global_slide_on
    // before the second pass reads the notes and effects.
    first_pass(m, p);
    second_pass(m, p);
  } else {
    for (int c = 0; c < count; c++) tick_actions(&channels[c]);
  }
  for (int c = 0; c < count; c++) every_tick_steps(&channels[c]);
  for (int c = 0; c < count; c++) update_voice(m, c);
}

}  // namespace

// A position with no playable pattern still lasts 64 rows of empty cells.
int rows_at(const ZODED *m, int pos) {
  const PATTERN_INFO *p = pattern_at(m, pos);
  return p ? p->rows : 64;
}

// volume, global volume and fade together reach at most 64 * 64 * 32768 = 2^27, and the shift by
// 19 scales that to 256. With music volume 255 and envelope 64, 256 * 255 * 64 >> 14 gives 255.
// Channel volume 32 gives 127.
int mixed_volume(const CHANNEL_STATE *ch) {
  const int64_t t = (static_cast<int64_t>(std::clamp(ch->out_volume, 0, 64)) *
                     std::clamp(player.cur_global_volume, 0, 64) * std::clamp(ch->fade_volume, 0, 32768)) >>
                    19;
  return static_cast<int>((t * player.music_volume.load(std::memory_order_relaxed) *
                           std::clamp(ch->vol_env.current, 0, 64)) >>
                          14);
}

void music_tick(void) {
  // handoff_depth is nonzero only when the tick is entered from code already holding the player
  // state on this thread.
  if (handoff_depth != 0) return;  // never from inside a control operation
  // in_tick is raised before busy is read; a control operation that raised busy then sees in_tick
  // and waits.
  player.in_tick.store(1);
  if (player.busy.load() == 0 && player.paused.load() == 0) {
    ZODED *m = player.current_module.load();
    if (m) {
      handoff_depth = 1;
      run_tick(m);
      // The place is published after the tick, so readers see the position and row this tick left.
      publish_place();
      handoff_depth = 0;
    }
  }
  player.in_tick.store(0);
}
