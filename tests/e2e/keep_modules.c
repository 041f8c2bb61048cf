/* Preloaded into the game by the end-to-end tests of the sanitizer build. Allegro unloads its
 * driver modules (the ALSA sound driver among them) at exit; memory those modules still point
 * to then looks leaked, with no symbols to tell whose it is. Keeping every library loaded lets
 * the leak checker judge the game's own memory correctly. */
int dlclose(void *handle) {
  (void)handle;
  return 0;
}
