#!/usr/bin/env bash
# A two-player match: two name prompts in turn, both names on the scoreboard, and each racer
# answering its own keys (W A S D for racer 1, the arrows for racer 2) and nobody else's.
source "$(dirname "$0")/lib.sh"
x_start 800x600x24 || exit 1
game_setup "$1"
write_ini MusicVolume=32

game_start
game_window || fail "a window appears"
check "menu appears" wait_for_menu menu 20
key_tap Down; sleep 0.3; key_tap Return; sleep 0.8
check "the first name dialog darkens the menu" dimmed "$E2E_DIR/menu.png" "$(shot name1)"
type_text "Annabelle Longfellow"; key_tap Return; sleep 0.8
check "a second name dialog follows" dimmed "$E2E_DIR/menu.png" "$(shot name2)"
type_text "Bo"; key_tap Return
check "the match runs" wait_for_match match 10
sleep 0.5
png=$(shot match)
w1=$(picture textwidth "$png" 0 399)
w2=$(picture textwidth "$png" 399 799)
# "Annabelle Longfellow: 0/25" is 26 characters, "Bo: 0/25" 8.
check "both typed names are on the scoreboard (${w1}px and ${w2}px)" \
  python3 -c "import sys; r = $w1 / max(1, $w2); sys.exit(0 if 2.4 < r < 4.6 else 1)"

# The spinning target is what changes between two shots a moment apart. A pinwheel looks the same
# again after a whole number of its arms, so a gap that happens to be such a turn is tried again
# with another gap. Sets TARGET_BOX ("x1 y1 x2 y2" of the change, or "none") and TARGET_SHOT (the
# later shot).
find_target() {  # find_target NAME
  local a gap
  for gap in 0.4 0.33 0.47 0.29; do
    a=$(shot "$1-a"); sleep "$gap"; TARGET_SHOT=$(shot "$1-b")
    TARGET_BOX=$(picture bbox "$a" "$TARGET_SHOT")
    [ "$TARGET_BOX" != none ] && return 0
  done
  return 1
}
only_target_changed() { [ "$x1" != none ] && [ $(( x2 - x1 )) -lt 200 ]; }

# With no key down only the spinning target changes.
find_target idle
read -r x1 y1 x2 y2 <<<"$TARGET_BOX"
check "idle racers stand still: only the target turns ($x1 ${y1:-} ${x2:-} ${y2:-})" only_target_changed

moved() {  # moved NAME KEY...: hold the keys, then count changes outside the target's area
  local b after x1 y1 x2 y2
  find_target "$1" || { echo "no-target"; return; }  # not a number: the check below fails
  b=$TARGET_SHOT
  read -r x1 y1 x2 y2 <<<"$TARGET_BOX"
  keys_hold 0.6 "${@:2}"
  sleep 1.2  # friction brings the racer to rest
  after=$(shot "$1-after")
  picture changed "$b" "$after" $(( x1 - 30 )) $(( y1 - 30 )) $(( x2 + 30 )) $(( y2 + 30 ))
}
n=$(moved p1 w d)
check "racer 1 drives on W and turns on D ($n pixels changed)" test "$n" -gt 100
n=$(moved p2 Up Right)
check "racer 2 drives on Up and turns on Right ($n pixels changed)" test "$n" -gt 100
n=$(moved nobody j k)
check "other keys move nobody ($n pixels changed)" test "$n" -lt 20

key_tap Escape; sleep 0.8; key_tap Return
check "Yes returns to the menu" wait_for_menu back 10
key_tap Up; sleep 0.3; key_tap Up; sleep 0.3; key_tap Return
app_wait_exit 20
check "exit with status 0" test "${APP_RC:-x}" = 0
check "no sanitizer report" sanitizer_clean
finish
