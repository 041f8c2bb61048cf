#!/usr/bin/env bash
# A single-player match: name entry, the running match with the typed name on the scoreboard,
# Esc answered No (the match goes on with its scores) and Yes (back to the menu), then a match
# left alone until the computer wins and "Ok" returns to the menu.
source "$(dirname "$0")/lib.sh"
x_start 800x600x24 || exit 1
game_setup "$1"
write_ini MusicVolume=32
NAME="Zoltan Longname Racer"

game_start
game_window || fail "a window appears"
check "menu appears" wait_for_menu menu 20
key_tap Return; sleep 0.8
check "the name dialog darkens the menu" dimmed "$E2E_DIR/menu.png" "$(shot name-dialog)"
type_text "$NAME"; sleep 0.3
key_tap Return
check "the match runs: field and target" wait_for_match match 10
sleep 1
png=$(shot match)
# Scoreboard: racer 1's "name: 0/25" against the computer's "Computer: 0/25", in the same font.
w1=$(picture textwidth "$png" 0 399)
w2=$(picture textwidth "$png" 399 799)
check "scoreboard shows the typed name (text ${w1}px against ${w2}px for \"Computer: n/25\")" \
  python3 -c "import sys; r = $w1 / max(1, $w2); sys.exit(0 if 1.45 < r < 2.4 else 1)"
a=$(shot still-a); sleep 0.5; b=$(shot still-b)
check "the computer racer and target move" test "$(picture changed "$a" "$b")" -gt 50

# Esc, then No (its shortcut is Esc, pressed again once the first press is released).
key_tap Escape; sleep 0.8
check "Esc asks the question over a darkened match" dimmed "$b" "$(shot question)"
key_tap Escape; sleep 0.8
check "No goes on with the match" match_visible "$(shot after-no)"
w1_after=$(picture textwidth "$E2E_DIR/after-no.png" 0 399)
check "racer 1's scoreboard is unchanged after No" test "$w1_after" = "$w1"

key_tap Escape; sleep 0.8
key_tap Return
check "Yes returns to the menu" wait_for_menu back-in-menu 10

# A new match, default name, left running until the computer reaches 25.
key_tap Return; sleep 0.8; key_tap Return
check "a second match starts" wait_for_match match2 10
prev=$(shot watch-0)
won=0
for i in $(seq 1 200); do
  sleep 1
  cur=$(shot "watch-$((i % 2))")
  if ! match_visible "$cur" && ! menu_visible "$cur"; then
    # A darkened, still screen: the winner's message box waits for "Ok".
    sleep 0.5; again=$(shot watch-still)
    if [ "$(picture changed "$cur" "$again")" -lt 50 ]; then won=1; break; fi
  fi
done
check "the match ends with the computer's winner box after ${i}s" test "$won" = 1
cp "$cur" "$E2E_DIR/winner.png"
key_tap Return
check "Ok returns to the menu" wait_for_menu after-win 10

key_tap Up; sleep 0.3; key_tap Return
app_wait_exit 20
check "exit with status 0" test "${APP_RC:-x}" = 0
check "no sanitizer report" sanitizer_clean
finish
