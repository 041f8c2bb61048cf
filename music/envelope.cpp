// Instrument envelopes: set-up from an instrument, one step per tick, jumps to a position.
// Sustain and loop indices are kept as the instrument gives them: an end past the last point is
// never passed, so the envelope runs to its last point and holds it there. A sustain or loop
// that would jump to a start that is not a point is not taken. So a damaged instrument can give
// odd shapes but never a read outside the points.
#include <algorithm>

#include "music/player.h"

namespace {

int interpolate(int x, int x1, int y1, int x2, int y2) {
  if (x1 == x2) return y1;
  return static_cast<int>(y1 + static_cast<long long>(x - x1) * (y2 - y1) / (x2 - x1));
}

int last_point(const ENVELOPE_STATE *env) { return env->points > 0 ? env->points - 1 : 0; }

bool is_point(const ENVELOPE_STATE *env, int i) { return i >= 0 && i < env->points; }

}  // namespace

void envelope_reset(ENVELOPE_STATE *env, int current) {
  env->type = 0;
  env->points = 0;
  env->point_a = 0;
  env->point_b = 0;
  env->position = 0;
  env->current = current;
}

void envelope_setup(ENVELOPE_STATE *env, const int *values, const int *positions, int type,
                    int points, int loop_start, int loop_end, int sustain_start, int sustain_end) {
  for (int i = 0; i < 12; i++) {
    env->value[i] = std::clamp(values[i], 0, 64);
    env->pos[i] = positions[i];
  }
  env->type = type;
  env->points = std::clamp(points, 0, 12);
  env->loop_start = loop_start;
  env->loop_end = loop_end;
  env->sustain_start = sustain_start;
  env->sustain_end = sustain_end;
  env->point_a = 0;
  env->point_b = env->points > 1 ? 1 : 0;
  env->position = 0;
  if ((type & ENV_SUSTAIN) && env->sustain_start == 0) env->point_b = 0;
  if ((type & ENV_ON) && env->points == 1) env->point_b = 0;
}

void envelope_step(ENVELOPE_STATE *env, int default_value, int key_off) {
  env->current = default_value;
  if (env->type == 0 || env->points <= 0 || !(env->type & ENV_ON)) return;
  const int last = last_point(env);
  int a = std::clamp(env->point_a, 0, last);
  int b = std::clamp(env->point_b, 0, last);
  int p = env->position;
  env->current = a == b ? env->value[a]
                        : std::clamp(interpolate(p, env->pos[a], env->value[a], env->pos[b], env->value[b]),
                                0, 64);
  p++;
  if (p >= env->pos[b]) {
    a = b;
    b = b + 1;
    if ((env->type & ENV_SUSTAIN) && key_off == 0 && b > env->sustain_end &&
        is_point(env, env->sustain_start)) {
      a = env->sustain_start;
      p = env->pos[a];
      b = env->sustain_start == env->sustain_end ? a : a + 1;
    } else if ((env->type & ENV_LOOP) && b > env->loop_end && is_point(env, env->loop_start)) {
      a = env->loop_start;
      p = env->pos[a];
      b = env->loop_start == env->loop_end ? a : a + 1;
    } else if (b >= env->points) {
      b--;
      p--;
    }
  }
  env->point_a = std::clamp(a, 0, last);
  env->point_b = std::clamp(b, 0, last);
  env->position = p;
}

void envelope_set_position(ENVELOPE_STATE *env, int t) {
  if (env->points <= 0) return;
  const int last = last_point(env);
  env->position = t < env->pos[last] ? t : env->pos[last];
  int b = 0;
  while (b <= last && env->pos[b] <= env->position) b++;
  if (b > last) {
    env->point_a = env->point_b = last;
    return;
  }
  env->point_b = b;
  env->point_a = b > 0 ? b - 1 : 0;
}
