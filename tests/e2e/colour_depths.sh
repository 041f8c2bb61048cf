#!/usr/bin/env bash
# The play field at 8 and 15 bits per pixel: the sprites keep their transparent pixels (no magenta
# on screen) and each drop shadow has its sprite's shape (every shadow pixel lies 24 pixels right
# and down of a sprite pixel, where a square shadow's corners lie under the field).
# Both depths run on a 24-bit X server: Allegro converts the game's pixels to the server's. (On an
# 8-bit server the game's palette is never installed without a window manager, and screenshots
# show false colours.)
source "$(dirname "$0")/lib.sh"
x_start 800x600x24 || exit 1
game_setup "$1"
FIELD_TOP=50  # below the scoreboard strip

for bpp in 8 15; do
  write_ini bpp=$bpp MusicVolume=0
  game_start
  game_window || fail "$bpp bits: a window appears"
  check "$bpp bits: menu appears" wait_for_menu menu-$bpp 20
  key_tap Return; sleep 0.8; key_tap Return
  check "$bpp bits: the match runs" wait_for_match match-$bpp 10
  magenta=0 shadow=0 stray=0
  for i in 1 2 3; do
    sleep 0.7
    read -r m s t <<<"$(picture sprites "$(shot field-$bpp-$i)" $FIELD_TOP)"
    magenta=$((magenta + m)) shadow=$((shadow + s)) stray=$((stray + t))
  done
  check "$bpp bits: no magenta on the play field ($magenta pixels)" test "$magenta" -eq 0
  check "$bpp bits: shadows are drawn ($shadow shadow pixels in three frames)" test "$shadow" -ge 600
  # A square shadow puts about a third of its pixels under the sprite's see-through corners.
  check "$bpp bits: shadows shaped like their sprites ($stray of $shadow off the sprite's shape)" \
    test $((stray * 100)) -le $((shadow * 8))

  key_tap Escape; sleep 0.8; key_tap Return
  check "$bpp bits: Yes returns to the menu" wait_for_menu back-$bpp 10
  key_tap Up; sleep 0.3; key_tap Return
  app_wait_exit 20
  check "$bpp bits: exit with status 0" test "${APP_RC:-x}" = 0
  check "$bpp bits: no sanitizer report" sanitizer_clean
  app_stop
done
finish
