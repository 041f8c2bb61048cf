#!/usr/bin/env bash
# Quitting where "zib.ini" cannot be written (here it would lie inside a plain file, which fails
# for root too): the game still ends normally and says on stderr that the settings were not saved.
source "$(dirname "$0")/lib.sh"
x_start 800x600x24 || exit 1
game_setup "$1"
echo "not a folder" >"$GAME_DIR/locked"
ln -s locked/zib.ini "$GAME_DIR/zib.ini"  # unreadable too: the game starts with its defaults

game_start
game_window || fail "a window appears"
check "menu appears" wait_for_menu menu 20
key_tap Up; sleep 0.3; key_tap Return
app_wait_exit 20
check "exit with status 0" test "${APP_RC:-x}" = 0
check "stderr says the settings were not saved" \
  grep -qx 'Unable to save the settings to "zib.ini": Not a directory' "$E2E_DIR/game.log"
check "no sanitizer report" sanitizer_clean
finish
