#!/usr/bin/env bash
# First start without "zib.ini": the title and menu appear with their music, the keyboard moves the
# highlight round the menu, and Esc sounds the "back" effect without leaving the menu.
source "$(dirname "$0")/lib.sh"
x_start 800x600x24 || exit 1
game_setup "$1"
rm -f "$GAME_DIR/zib.ini"

game_start
game_window || fail "a window appears"
check "title screen and menu appear" wait_for_menu menu 20
geometry=$(xwininfo -id "$APP_WIN" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
check "at the default 800x600 (got $geometry)" test "$geometry" = 800x600
shot menu >/dev/null
first=$(selected_y "$E2E_DIR/menu.png")
check "the first item is highlighted" test -n "$first"

sleep 3
audio_wav "$E2E_DIR/music.wav"
rms=$(audio_rms "$E2E_DIR/music.wav" 1 2)
check "menu music is audible (RMS $rms)" louder_than "$rms" 0.003

key_tap Up; sleep 0.4
up=$(selected_y "$(shot up)")
check "Up on the first item selects the last one, \"Exit Game\" ($first -> $up)" \
  test -n "$up" -a "${up:-0}" -gt "${first:-0}"
key_tap Down; sleep 0.4
check "Down on \"Exit Game\" selects the first item again" test "$(selected_y "$(shot down)")" = "$first"

# Leave through "Exit Game": Up, Enter.
key_tap Up; sleep 0.3; key_tap Return
app_wait_exit 20
check "Exit Game ends the game with status 0 (got ${APP_RC:-none})" test "${APP_RC:-x}" = 0
check "a normal exit creates zib.ini" test -f "$GAME_DIR/zib.ini"
check "no sanitizer report" sanitizer_clean

# Second start, music silenced, so the only sounds are the effects.
sed -i 's/^MusicVolume *=.*/MusicVolume = 0/' "$GAME_DIR/zib.ini"
rm -f "$E2E_DIR/out.raw"
game_start
game_window || fail "the window appears again"
check "the menu shows again" wait_for_menu menu2 20
sleep 2.5
t_esc=$(audio_time)
key_tap Escape; sleep 2.5
audio_wav "$E2E_DIR/esc.wav"
quiet=$(audio_rms "$E2E_DIR/esc.wav" 1 "$(python3 -c "print(max(0.3, $t_esc - 1.6))")")
after=$(audio_rms "$E2E_DIR/esc.wav" "$(python3 -c "print($t_esc - 0.3)")" 2.5)
check "silent before Esc (RMS $quiet)" test "$(python3 -c "print(int(float('${quiet:-1}') < 0.002))")" = 1
check "Esc plays the back sound (RMS $after)" louder_than "$after" 0.004
check "Esc stays in the menu" menu_visible "$(shot after-esc)"
check "and the highlight did not move" test "$(selected_y "$E2E_DIR/after-esc.png")" = "$first"
key_tap Up; sleep 0.3; key_tap Return
app_wait_exit 20
check "second exit with status 0" test "${APP_RC:-x}" = 0
check "no sanitizer report" sanitizer_clean
finish
