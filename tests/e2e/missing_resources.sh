#!/usr/bin/env bash
# Without "vuri.dat" (and no "vxlocal.dat") the game still runs: yellow square pointers, one log
# record per pointer, and at exit a message box naming "vxuierr.log".
source "$(dirname "$0")/lib.sh"
x_start 800x600x24 || exit 1
game_setup "$1"
write_ini MusicVolume=32
rm -f "$GAME_DIR/vuri.dat" "$GAME_DIR/vxlocal.dat" "$GAME_DIR/vxuierr.log"

game_start
game_window || fail "a window appears"
check "the menu shows" wait_for_menu menu 20
mouse_to 700 450; sleep 0.4
png=$(shot pointer)
yellow() { near "$(pixel "$png" "$1" "$2")" "255,255,0" 4; }
check "the pointer is a yellow square ($(pixel "$png" 700 450) at its corner)" yellow 700 450
check "10 by 10 pixels" yellow 709 459
check "and no larger" eval "! yellow 710 454 && ! yellow 704 460"
check "the menu still answers the keyboard" test -n "$(key_tap Up; sleep 0.4; selected_y "$(shot up)")"
key_tap Return
shutdown_box_then_exit "it names vxuierr.log"
check "exit with status 0, no crash (got ${APP_RC:-none})" test "${APP_RC:-x}" = 0
n=$(grep -c '^.*>VX_Init: Unable to load mouse pointer entry from datafile' "$GAME_DIR/vxuierr.log")
check "four pointer records in the log (got $n)" test "$n" = 4
for p in _bmp_mouse vert horiz move; do
  check "the log names pointer $p" grep -q "mouse pointer entry from datafile ($p)" "$GAME_DIR/vxuierr.log"
done
check "the menu glyphs are logged too" grep -q 'VX_LoadGlyph: Unable to load datafile bitmap entry: "player".' "$GAME_DIR/vxuierr.log"
check "no sanitizer report" sanitizer_clean
finish
