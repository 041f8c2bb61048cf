// Allegro's real sound driver in a test (ALSA to a file sink under the headless wrapper). The
// driver module keeps a few bytes it never frees and is unloaded before the leak check can name
// them; its start-up and shutdown are not ours to check, so they run with the leak check paused.
#ifndef ZIB_TESTS_SUPPORT_REAL_SOUND_H
#define ZIB_TESTS_SUPPORT_REAL_SOUND_H

#include <allegro.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Allocations made while one of these lives are not reported as leaks.
struct DriverAllocations {
  DriverAllocations() { Pause(true); }
  ~DriverAllocations() { Pause(false); }
  static void Pause(bool pause) {
#if defined(__SANITIZE_ADDRESS__)
    if (pause)
      __lsan_disable();
    else
      __lsan_enable();
#else
    (void)pause;
#endif
  }
};

// Reserves `voices` digital voices and installs the autodetected digital driver (no MIDI), after
// install_allegro and install_timer. Returns install_sound's result: 0 when sound is up.
inline int InstallRealSound(int voices) {
  reserve_voices(voices, 0);
  DriverAllocations quiet;
  return install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
}

#endif
