// The voice layer: by default straight through to Allegro, replaceable as a whole.
#include "music/voice.h"

namespace {

const music_voice_ops allegro_ops = {
    allocate_voice,     deallocate_voice,   reallocate_voice, voice_start,
    voice_stop,         voice_set_frequency, voice_set_volume, voice_set_pan,
    voice_set_playmode, voice_set_position, voice_get_position, install_int_ex,
    remove_int,
};

// Silent voices: a counter hands out distinct numbers so channels stay distinguishable.
int silent_next_voice = 0;
int silent_allocate(const SAMPLE *) { return silent_next_voice++ & 0xFFFF; }
void silent_voice(int) {}
void silent_realloc(int, const SAMPLE *) {}
void silent_voice_int(int, int) {}
int silent_position(int) { return -1; }
int silent_install(void (*)(void), long) { return 0; }
void silent_remove(void (*)(void)) {}

const music_voice_ops silent_ops = {
    silent_allocate,  silent_voice,     silent_realloc,   silent_voice,     silent_voice,
    silent_voice_int, silent_voice_int, silent_voice_int, silent_voice_int, silent_voice_int,
    silent_position,  silent_install,   silent_remove,
};

}  // namespace

music_voice_ops voice_ops = allegro_ops;

void music_set_voice_ops(const music_voice_ops *ops) { voice_ops = ops ? *ops : allegro_ops; }

const music_voice_ops *music_allegro_voice_ops(void) { return &allegro_ops; }

const music_voice_ops *music_silent_voice_ops(void) { return &silent_ops; }
