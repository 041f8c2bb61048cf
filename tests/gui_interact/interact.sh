#!/usr/bin/env bash
# Plays the toolkit's dialogs and widgets the way a player would: clicks, drags, keys. The program
# (interact_app) shows one scene after another and reports on stdout; this script acts on each
# scene, then checks what the program reported and what the screen showed.
# Usage: interact.sh PATH/TO/gui_interact_app   (run from a scratch working directory)
set -u
APP=$1
WORK=$(pwd)
LOG=$WORK/app.log
FAILS=0
X_PID= APP_PID=

fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
pass() { echo "ok: $*"; }

cleanup() {
  [ -n "$APP_PID" ] && { kill -TERM -- "-$APP_PID" 2>/dev/null; sleep 0.3; kill -KILL -- "-$APP_PID" 2>/dev/null; }
  [ -n "$X_PID" ] && kill "$X_PID" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# A display of our own, sized to the window: other tests' windows cannot take our pointer or keys.
: >"$WORK/dpy"
timeout 300 Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$WORK/dpy" 2>"$WORK/xvfb.log" &
X_PID=$!
for _ in $(seq 100); do [ -s "$WORK/dpy" ] && break; sleep 0.05; done
[ -s "$WORK/dpy" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$WORK/dpy")"

# wait_line REGEX [SECONDS]: prints the first program line matching REGEX, fails after the time.
wait_line() {
  local i line
  for i in $(seq $(( ${2:-10} * 20 ))); do
    line=$(grep -E -m1 "$1" "$LOG") && { echo "$line"; return 0; }
    sleep 0.05
  done
  return 1
}
has_line() { grep -qE "$1" "$LOG"; }
key_tap() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.05; }
move() { xdotool mousemove "$1" "$2"; sleep 0.05; }
click() { move "$1" "$2"; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.05; }
# drag X1 Y1 X2 Y2: left button held, moved in eight steps.
drag() {
  move "$1" "$2"; xdotool mousedown 1; sleep 0.1
  local i
  for i in 1 2 3 4 5 6 7 8; do move $(( $1 + ($3 - $1) * i / 8 )) $(( $2 + ($4 - $2) * i / 8 )); sleep 0.03; done
  sleep 0.1; xdotool mouseup 1; sleep 0.1
}
shot() { move 620 470; sleep 0.3; import -window root "$WORK/$1"; }
pixel() { convert "$WORK/$1" -format "%[fx:int(255*p{$2,$3}.r+.5)],%[fx:int(255*p{$2,$3}.g+.5)],%[fx:int(255*p{$2,$3}.b+.5)]" info:; }
expect_pixel() {  # expect_pixel FILE X Y R,G,B WHAT
  local got; got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] && pass "$5" || fail "$5: pixel ($2, $3) of $1 is $got, wanted $4"
}
not_pixel() {
  local got; got=$(pixel "$1" "$2" "$3")
  [ "$got" != "$4" ] && pass "$5" || fail "$5: pixel ($2, $3) of $1 is still $4"
}

rm -f "$WORK/vxuierr.log" "$WORK/zib.txt" "$WORK"/*.png
: >"$LOG"
setsid timeout -k 2 90 "$APP" >>"$LOG" 2>&1 &
APP_PID=$!
wait_line '^STARTED' 20 >/dev/null || { cat "$LOG"; fail "program did not start"; exit 1; }
WIN=
for _ in $(seq 50); do WIN=$(xdotool search --onlyvisible --class allegro 2>/dev/null | head -1); [ -n "$WIN" ] && break; sleep 0.1; done
sleep 0.5  # Allegro warps the pointer to the window centre after mapping
timeout 3 xdotool windowfocus --sync "$WIN" 2>/dev/null

# --- Button: activation on release over the button; dragging off cancels.
read -r _ _ BX BY BW BH < <(wait_line '^READY button' 10)
move $((BX + BW / 2)) $((BY + BH / 2)); sleep 0.3
import -window root "$WORK/button-hover.png"
expect_pixel button-hover.png $((BX + 10)) $((BY + 2)) "55,55,255" "a hovered button shows its hot face"
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
wait_line '^FIRED 1' 5 >/dev/null && pass "click and release on the button fires" || fail "click did not fire"
move $((BX + BW / 2)) $((BY + BH / 2)); xdotool mousedown 1; sleep 0.1
move $((BX + BW + 60)) $((BY + BH + 60)); sleep 0.1; xdotool mouseup 1; sleep 0.4
key_tap Escape
line=$(wait_line '^RESULT button' 5)
[ "$line" = "RESULT button fired=1" ] && pass "press, move off, release does not fire" || fail "button: $line"

# --- Yes/No: the Enter that opened it is ignored until released; then Enter answers Yes.
xdotool keydown Return
wait_line '^READY yesno-enter' 5 >/dev/null || fail "yes/no did not open"
sleep 0.6
has_line '^RESULT yesno-enter' && fail "Enter held since opening answered the question"
xdotool keyup Return; sleep 0.4
has_line '^RESULT yesno-enter' && fail "releasing the opening Enter answered the question"
key_tap Return
line=$(wait_line '^RESULT yesno-enter' 5)
[ "$line" = "RESULT yesno-enter 1" ] && pass "Yes/No answered by Enter after release" || fail "yes/no enter: $line"

key_tap space
wait_line '^READY yesno-escape' 5 >/dev/null
sleep 0.2; key_tap Escape
line=$(wait_line '^RESULT yesno-escape' 5)
[ "$line" = "RESULT yesno-escape 0" ] && pass "Yes/No answered by Escape is No" || fail "yes/no escape: $line"

key_tap space
read -r _ _ YX YY < <(wait_line '^READY yesno-click' 5)
sleep 0.2; click $((YX + 9)) $((YY + 9))
line=$(wait_line '^RESULT yesno-click' 5)
[ "$line" = "RESULT yesno-click 1" ] && pass "Yes/No answered by a click on Yes" || fail "yes/no click: $line"

# --- Text input: typing and Enter returns the text; Cancel leaves the buffer as it was.
key_tap space
wait_line '^READY input-ok' 5 >/dev/null
sleep 0.3; xdotool type --delay 60 "Zed"; sleep 0.3
shot input.png
expect_pixel input.png 20 13 "3,3,255" "the text input window sits at (10, 10) with its title bar"
key_tap Return
line=$(wait_line '^RESULT input-ok' 5)
[ "$line" = "RESULT input-ok 1 [Zed]" ] && pass "typing a name and Enter returns 1 with the text" || fail "input ok: $line"

key_tap space
wait_line '^READY input-cancel' 5 >/dev/null
shot input-long.png
convert "$WORK/input-long.png" -crop 192x8+21+33 +repage "$WORK/field.png"
ae=$(compare -metric AE "$WORK/field.png" "$WORK/expect-field.bmp" null: 2>&1)
[ "$ae" = "0" ] && pass "a 30-character name opens as its first 24 characters" || fail "field text differs ($ae pixels)"
xdotool type --delay 60 "xyz"; sleep 0.2
key_tap Escape
line=$(wait_line '^RESULT input-cancel' 5)
[ "$line" = "RESULT input-cancel 0 [Keep me: 30 characters, not 24]" ] && pass "Cancel leaves the caller's buffer" || fail "input cancel: $line"

# --- Message box: dragged by its title bar, then closed with Ok where it now is.
key_tap space
read -r _ _ MX MY MW < <(wait_line '^READY msgbox' 5)
shot msgbox-before.png
expect_pixel msgbox-before.png $((MX + MW - 4)) $((MY + 9)) "3,3,255" "the message box is centred"
drag $((MX + MW - 10)) $((MY + 5)) $((MX + MW - 160)) $((MY - 115))
shot msgbox-after.png
expect_pixel msgbox-after.png $((MX + MW - 154)) $((MY - 111)) "3,3,255" "the dragged message box moved with the pointer"
not_pixel msgbox-after.png $((MX + MW - 4)) $((MY + 9)) "3,3,255" "nothing is left where the message box was"
click $((MX - 150 + 2 + 9)) $((MY - 120 + 12 + 9))
wait_line '^RESULT msgbox closed' 5 >/dev/null && pass "Ok closes the moved message box" || fail "message box did not close"

# --- Document viewer: scrolled by dragging its bar, closed with Enter.
key_tap space
wait_line '^READY viewer' 5 >/dev/null
shot viewer-top.png
expect_pixel viewer-top.png 631 60 "3,3,255" "the viewer's thumb starts at the top"
drag 631 60 631 470
shot viewer-bottom.png
expect_pixel viewer-bottom.png 631 460 "3,3,255" "dragging the bar moves the thumb to the bottom"
expect_pixel viewer-bottom.png 631 60 "131,131,131" "the top of the bar is empty trough"
convert "$WORK/viewer-top.png" -crop 400x60+10+40 +repage "$WORK/text-top.png"
convert "$WORK/viewer-bottom.png" -crop 400x60+10+40 +repage "$WORK/text-bottom.png"
diff_pixels=$(compare -metric AE "$WORK/text-top.png" "$WORK/text-bottom.png" null: 2>&1)
[ "${diff_pixels%% *}" -gt 100 ] 2>/dev/null && pass "the text scrolled" || fail "text did not scroll ($diff_pixels)"
key_tap Return
wait_line '^RESULT viewer closed' 5 >/dev/null && pass "Enter closes the viewer" || fail "viewer did not close"

# --- Missing help file: "Error Reading" box, a log record, and the viewer returns after Ok.
key_tap space
read -r _ _ CX CY CW < <(wait_line '^READY missing' 5)
shot missing.png
convert "$WORK/missing.png" -crop "${CW}x8+${CX}+${CY}" +repage "$WORK/caption.png"
ae=$(compare -metric AE "$WORK/caption.png" "$WORK/expect-caption.bmp" null: 2>&1)
[ "$ae" = "0" ] && pass "the box says Error Reading \"zib.txt\"!" || fail "caption differs from the expected text ($ae pixels)"
grep -q '>VX_LoadFileToListBox: The file "zib.txt" could not be opened as "r".$' "$WORK/vxuierr.log" \
  && pass "vxuierr.log has the open failure" || fail "no open-failure record in vxuierr.log"
key_tap Return
wait_line '^RESULT missing returned' 5 >/dev/null && pass "the viewer returns after Ok" || fail "viewer did not return"

wait_line '^FINISHED' 10 >/dev/null || fail "program did not finish"
wait "$APP_PID"; rc=$?; APP_PID=
[ "$rc" -eq 0 ] || fail "program exited with status $rc"
grep -qiE 'sanitizer|runtime error' "$LOG" && fail "sanitizer report in the program output"
has_line '^MESSAGE VURI generated 1 or more error messages, view "vxuierr.log" for details' \
  && pass "shutdown points to the log" || fail "no shutdown notice"

if [ "$FAILS" -ne 0 ]; then
  echo "--- program output"; cat "$LOG"
  echo "$FAILS check(s) failed"
  exit 1
fi
echo "all interaction checks passed"
