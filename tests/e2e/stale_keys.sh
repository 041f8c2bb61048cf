#!/usr/bin/env bash
# Keys pressed on an earlier screen stay there: Down pressed three times in the help viewer, then
# "Done" clicked, leaves "Help" highlighted and Enter opens Help again; driving keys and the Esc of
# a match answered "Yes" with the mouse leave the menu's choice alone.
source "$(dirname "$0")/lib.sh"
x_start 800x600x24 || exit 1
game_setup "$1"
write_ini MusicVolume=0

help_shown() { near "$(pixel "$1" 2 300)" "129,162,255"; }
# The first button of a toolbar dialog, from its title bar: the viewer's "Done", the question's "Yes".
click_first_button() {
  local box x1 y1
  box=$(picture box "$1" 3,3,255)
  [ "$box" != none ] || { fail "a dialog's title bar is on the screen"; return 1; }
  read -r x1 y1 _ <<<"$box"
  mouse_to $((x1 + 9)) $((y1 + 26))
  xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.3
}

game_start
game_window || fail "a window appears"
check "menu appears" wait_for_menu menu 20
first_y=$(selected_y "$E2E_DIR/menu.png")
key_tap Down; sleep 0.3; key_tap Down; sleep 0.3
help_y=$(selected_y "$(shot on-help)")
check "Help is highlighted (row $help_y, first item at $first_y)" test "${help_y:-0}" -gt "${first_y:-0}"
key_tap Return; sleep 1
png=$(shot help)
check "Enter opens Help" help_shown "$png"
for i in 1 2 3; do key_tap Down; sleep 0.2; done
click_first_button "$(shot help-scrolled)"
check "Done returns to the menu" wait_for_menu after-help 10
sleep 0.5
check "Help is still highlighted (row $(selected_y "$(shot after-help-still)"))" \
  test "$(selected_y "$E2E_DIR/after-help-still.png")" = "$help_y"
key_tap Return; sleep 1
check "Enter opens Help again" help_shown "$(shot help-again)"
click_first_button "$E2E_DIR/help-again.png"
check "Done returns to the menu again" wait_for_menu after-help-2 10

# A single-player match: accelerate (Up, the menu's Up too), then Esc and "Yes" by mouse.
key_tap Up; sleep 0.3; key_tap Up; sleep 0.3
check "the first item is highlighted" test "$(selected_y "$(shot on-first)")" = "$first_y"
key_tap Return; sleep 0.8; key_tap Return
check "the match runs" wait_for_match match 10
key_tap Up; sleep 0.2; key_tap Up; sleep 0.2
key_tap Escape; sleep 0.8
click_first_button "$(shot question)"
check "Yes returns to the menu" wait_for_menu after-match 10
sleep 0.5
check "the first item is still highlighted" test "$(selected_y "$(shot after-match-still)")" = "$first_y"

key_tap Up; sleep 0.3; key_tap Return
app_wait_exit 20
check "exit with status 0" test "${APP_RC:-x}" = 0
check "no sanitizer report" sanitizer_clean
finish
