#!/usr/bin/env bash
# Video settings and start-up failures: a 640x480 window at 32 bits; an impossible size; a missing,
# a cut-short and a wrongly built "zib.dat". Each failure shows its message, exits with status 1
# and leaves "zib.ini" as it was.
source "$(dirname "$0")/lib.sh"
x_start 800x600x24 || exit 1
game_setup "$1"

write_ini ScreenWidth=640 ScreenHeight=480 bpp=32 window=1
game_start
game_window || fail "a window appears"
check "the menu shows" wait_for_menu small 20
geometry=$(xwininfo -id "$APP_WIN" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
check "window 1 with 640x480 gives a 640x480 window (got $geometry)" test "$geometry" = 640x480
key_tap Up; sleep 0.3; key_tap Return
app_wait_exit 20
check "exit with status 0" test "${APP_RC:-x}" = 0
check "no sanitizer report" sanitizer_clean

refused() {  # refused WHAT EXPECTED-MESSAGE: start, expect the message box, status 1, zib.ini untouched
  cp "$GAME_DIR/zib.ini" "$E2E_DIR/zib.ini.before"
  rm -f "$GAME_DIR/vxuierr.log"
  game_start
  local m text
  if m=$(msg_wait 20); then
    text=$(msg_text "$m")
    check "$1: the message reads \"$text\"" test "$text" = "$2"
    msg_dismiss "$m"
  else
    fail "$1: a message box appears"
  fi
  app_wait_exit 20
  check "$1: exit status 1 (got ${APP_RC:-none})" test "${APP_RC:-x}" = 1
  check "$1: zib.ini left as it was" cmp -s "$GAME_DIR/zib.ini" "$E2E_DIR/zib.ini.before"
  check "$1: nothing logged" test ! -e "$GAME_DIR/vxuierr.log"
  check "$1: no sanitizer report" sanitizer_clean
}

write_ini ScreenWidth=640 ScreenHeight=480 bpp=12 window=1
refused "a mode Allegro cannot set" "Unable to set video mode: 640 by 480.  Please check zib.ini"
write_ini ScreenWidth=100000 ScreenHeight=75000 bpp=32 window=1
refused "an impossible size" "Unable to set video mode: 100000 by 75000.  Please check zib.ini"

write_ini
mv "$GAME_DIR/zib.dat" "$E2E_DIR/zib.dat"
refused "missing zib.dat" 'Unable to load "zib.dat": the file is missing or damaged'

head -c "$(( $(stat -c %s "$E2E_DIR/zib.dat") * 2 / 3 ))" "$E2E_DIR/zib.dat" >"$GAME_DIR/zib.dat"
refused "zib.dat cut short" "$(printf 'Unable to load "zib.dat": the file is cut short or damaged at entry %s' \
  "$(python3 - "$E2E_DIR/zib.dat" "$GAME_DIR/zib.dat" <<'PY'
import sys
# Count the objects that end before the cut, walking the uncompressed datafile layout.
full = open(sys.argv[1], 'rb').read(); cut = len(open(sys.argv[2], 'rb').read())
be = lambda at: int.from_bytes(full[at:at + 4], 'big')
at, entry, count = 12, 0, be(8)
while entry < count:
    kind = be(at); at += 4
    if kind == int.from_bytes(b'prop', 'big'):
        at += 8 + be(at + 4); continue
    end = at + 8 + be(at)
    if end > cut: break
    at = end; entry += 1
print(entry)
PY
)")"

# A datafile whose entry 4 is a bitmap where the font belongs.
cp "$E2E_DIR/zib.dat" "$GAME_DIR/zib.dat"
python3 - "$GAME_DIR/zib.dat" <<'PY'
import sys
path = sys.argv[1]; data = bytearray(open(path, 'rb').read())
be = lambda at: int.from_bytes(data[at:at + 4], 'big')
at, entry = 12, 0
while True:
    kind = be(at)
    if kind == int.from_bytes(b'prop', 'big'):
        at += 12 + be(at + 8); continue
    if entry == 4:
        data[at:at + 4] = b'DATA'; break
    at += 12 + be(at + 4); entry += 1
open(path, 'wb').write(data)
PY
refused "zib.dat with a wrong entry" 'Entry 4 of "zib.dat" has the wrong kind of object'
finish
