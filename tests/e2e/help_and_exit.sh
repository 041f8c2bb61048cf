#!/usr/bin/env bash
# Help shows "zib.txt" and closes with Enter; with the file gone it shows the error box and logs
# it. "Exit Game" writes back all 18 settings and keeps whatever else the player put in zib.ini.
source "$(dirname "$0")/lib.sh"
x_start 800x600x24 || exit 1
game_setup "$1"
write_ini MusicVolume=32
cat >>"$GAME_DIR/zib.ini" <<'INI'
# the player's own note
[player]
favourite = blue
INI

game_start
game_window || fail "a window appears"
check "menu appears" wait_for_menu menu 20
key_tap Down; sleep 0.3; key_tap Down; sleep 0.3; key_tap Return; sleep 1
png=$(shot help)
check "Help shows the document viewer's blue page ($(pixel "$png" 2 300))" near "$(pixel "$png" 2 300)" "129,162,255"
text_pixels=$(convert "$png" -crop 700x400+20+100 +repage -fill white -opaque "rgb(219,219,219)" \
  -colorspace gray -threshold 50% -negate -format '%[fx:int(mean*w*h)]' info:)
check "the help text is on it ($text_pixels dark pixels)" test "$text_pixels" -gt 500
key_tap Return
check "Enter closes the help" wait_for_menu after-help 10

mv "$GAME_DIR/zib.txt" "$E2E_DIR/zib.txt.away"
key_tap Return; sleep 1
check "with zib.txt missing an error box darkens the menu" dimmed "$E2E_DIR/after-help.png" "$(shot help-error)"
check "the failure is logged" grep -q 'VX_LoadFileToListBox: The file "zib.txt" could not be opened as "r".' "$GAME_DIR/vxuierr.log"
key_tap Return
check "Ok returns to the menu" wait_for_menu after-error 10

key_tap Down; sleep 0.3; key_tap Return
shutdown_box_then_exit "the shutdown box points at the log"
check "exit with status 0" test "${APP_RC:-x}" = 0
ini=$GAME_DIR/zib.ini
for kv in video:ScreenWidth video:ScreenHeight video:bpp video:window sound:SoundVolume sound:MusicVolume \
          SingleKeys:up SingleKeys:down SingleKeys:left SingleKeys:right Player1Keys:up Player1Keys:down \
          Player1Keys:left Player1Keys:right Player2Keys:up Player2Keys:down Player2Keys:left Player2Keys:right; do
  sec=${kv%%:*} k=${kv#*:}
  awk -v s="[$sec]" -v k="$k" '$0 == s {in_s = 1; next} /^\[/ {in_s = 0} in_s && $1 == k {found = 1} END {exit !found}' "$ini" ||
    fail "zib.ini lacks $k in [$sec]"
done
ok "zib.ini checked for all 18 keys"
check "defaults written for keys that were missing (SingleKeys up = 84)" \
  awk '$0 == "[SingleKeys]" {s = 1; next} /^\[/ {s = 0} s && $1 == "up" && $3 == "84" {f = 1} END {exit !f}' "$ini"
check "the player's own section survives" grep -q '^favourite = blue' "$ini"
check "the player's comment survives" grep -q 'the player.s own note' "$ini"
check "no sanitizer report" sanitizer_clean
finish
