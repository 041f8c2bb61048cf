# lib.sh - drives the game under its own Xvfb: start it from a private copy of the run folder,
# press keys, take screenshots, capture its sound, read its message boxes.
# Source it from a test script; it cleans up after itself on exit.
# Needs: xvfb xdotool x11-utils imagemagick sox python3 coreutils.
set -uo pipefail

E2E_DIR=$(mktemp -d /tmp/zib-e2e.XXXXXX)
E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
GAME_DIR=$E2E_DIR/game
X_PID= APP_PID= APP_WIN= APP_RC=
FAILS=0
CHECKS=0

# ---- reporting ----
ok()   { CHECKS=$((CHECKS + 1)); echo "ok   - $*"; }
fail() { CHECKS=$((CHECKS + 1)); FAILS=$((FAILS + 1)); echo "FAIL - $*"; }
check() {  # check "what" CMD...: passes when CMD succeeds
  local what=$1; shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}
finish() {
  echo "$((CHECKS - FAILS))/$CHECKS checks passed"
  [ "$FAILS" -eq 0 ] || { keep_evidence; exit 1; }
  exit 0
}
keep_evidence() {  # screenshots and logs of a failed run, for a person to look at
  local out=${E2E_KEEP:-/tmp/zib-e2e-failed}/$(basename "$0" .sh)
  mkdir -p "$out" && cp -r "$E2E_DIR"/*.png "$E2E_DIR"/*.log "$GAME_DIR"/zib.ini "$GAME_DIR"/vxuierr.log "$out"/ 2>/dev/null
  echo "evidence kept in $out"
}

# ---- X server ----
x_start() {  # x_start [WxHxD]: Xvfb on a free display; exports DISPLAY
  : >"$E2E_DIR/dpy"
  timeout 1800 Xvfb -displayfd 3 -screen 0 "${1:-800x600x24}" -nolisten tcp \
    -noreset 3>"$E2E_DIR/dpy" 2>"$E2E_DIR/xvfb.log" &
  X_PID=$!
  local i; for i in $(seq 100); do [ -s "$E2E_DIR/dpy" ] && break; sleep 0.05; done
  [ -s "$E2E_DIR/dpy" ] || { echo "Xvfb failed" >&2; return 1; }
  export DISPLAY=":$(cat "$E2E_DIR/dpy")"
  xset r off 2>/dev/null  # one readkey per press, however long it is held
}
x_stop() { [ -z "$X_PID" ] || { kill "$X_PID" 2>/dev/null; wait "$X_PID" 2>/dev/null; }; X_PID=; }

# ---- the game ----
game_setup() {  # game_setup RUN_DIR: a private game folder with the executable and its data
  mkdir -p "$GAME_DIR"
  local f
  for f in "$1"/*; do
    case $(basename "$f") in
      zibrace) ln -s "$(cd "$1" && pwd)/zibrace" "$GAME_DIR/zibrace" ;;
      zib.ini|vxuierr.log) ;;
      *) cp -r "$f" "$GAME_DIR/" ;;
    esac
  done
}
preload_for() {  # preload_for BUILD_DIR: E2E_PRELOAD for a sanitizer build run outside ctest
  [ -z "${E2E_PRELOAD:-}" ] || return 0
  local keep=$1/tests/e2e/libe2e_keep_modules.so
  if [ -f "$keep" ] && ldd "$1/run/zibrace" 2>/dev/null | grep -q libasan; then
    E2E_PRELOAD="$(ldd "$1/run/zibrace" | awk '/libasan/ {print $3}'):$keep"
  fi
}
write_ini() {  # write_ini [KEY=VALUE in section video or sound ...]: a zib.ini for the test
  local width=800 height=600 bpp=32 window=1 sound=192 music=64 kv
  for kv in "$@"; do
    case $kv in
      ScreenWidth=*) width=${kv#*=} ;; ScreenHeight=*) height=${kv#*=} ;; bpp=*) bpp=${kv#*=} ;;
      window=*) window=${kv#*=} ;; SoundVolume=*) sound=${kv#*=} ;; MusicVolume=*) music=${kv#*=} ;;
    esac
  done
  printf '[video]\nScreenWidth = %s\nScreenHeight = %s\nbpp = %s\nwindow = %s\n\n[sound]\nSoundVolume = %s\nMusicVolume = %s\n\n' \
    "$width" "$height" "$bpp" "$window" "$sound" "$music" >"$GAME_DIR/zib.ini"
}
audio_setup() {  # sound goes to $E2E_DIR/out.raw at real-time pace, so times in it match the test's
  mkdir -p "$E2E_DIR/alsa"
  cat >"$E2E_DIR/alsa/asoundrc" <<ALSA
pcm.!default { type plug; slave { pcm "e2ecap"; format S16_LE; rate 44100; channels 2 } }
pcm.e2ecap { type file; slave.pcm "null"; file "|/usr/bin/python3 $E2E_LIB/pace.py 176400 $E2E_DIR/out.raw"; format "raw" }
ALSA
}
game_start() {  # game_start: runs the game in its folder, sound captured, output in game.log
  [ -f "$E2E_DIR/alsa/asoundrc" ] || audio_setup
  : >"$E2E_DIR/game.log"
  ( cd "$GAME_DIR" && XDG_CONFIG_HOME=$E2E_DIR \
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=0${E2E_ASAN_EXTRA:-} \
      LSAN_OPTIONS=suppressions=$E2E_LIB/../lsan.supp:print_suppressions=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      exec setsid timeout -k 2 "${APP_TIMEOUT:-200}" env LD_PRELOAD="${E2E_PRELOAD:-}" ./zibrace ) >>"$E2E_DIR/game.log" 2>&1 &
  APP_PID=$!
  APP_START_TIME=$(date +%s.%N)
}
app_stop() {
  [ -n "$APP_PID" ] || return 0
  # The game runs as the leader of its own session and process group: the group is its own.
  kill -TERM -- "-$APP_PID" 2>/dev/null
  local i; for i in $(seq 20); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
  kill -KILL -- "-$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null; APP_PID=
}
app_wait_exit() {  # app_wait_exit [SECS]: waits for the game to end by itself; sets APP_RC
  local i; APP_RC=
  for i in $(seq $(( ${1:-10} * 10 ))); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$APP_PID" 2>/dev/null && return 1
  wait "$APP_PID"; APP_RC=$?; APP_PID=
}
game_window() {  # game_window [SECS]: the window showing the game, focused; sets APP_WIN
  local i; APP_WIN=
  for i in $(seq $(( ${1:-15} * 10 ))); do
    APP_WIN=$(timeout 2 xdotool search --onlyvisible --class allegro 2>/dev/null | head -1)
    # Full screen, the picture is in an unnamed child of the root as big as the screen.
    [ -n "$APP_WIN" ] || APP_WIN=$(xwininfo -root -children 2>/dev/null |
      awk '/has no name/ && $0 ~ /[0-9]+x[0-9]+\+0\+0/ {print $1; exit}')
    [ -n "$APP_WIN" ] && break; sleep 0.1
  done
  [ -n "$APP_WIN" ] || return 1
  sleep 0.6    # Allegro warps the pointer to the window centre shortly after mapping
  timeout 3 xdotool windowfocus --sync "$APP_WIN" 2>/dev/null
  return 0
}
sanitizer_clean() { ! grep -q "ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:" "$E2E_DIR/game.log"; }

# ---- input ----
key_tap()  { xdotool keydown "$1"; sleep "${2:-0.12}"; xdotool keyup "$1"; sleep 0.1; }
keys_hold() {  # keys_hold SECONDS KEY...: holds several keys together
  local secs=$1; shift; local k
  for k in "$@"; do xdotool keydown "$k"; done; sleep "$secs"
  for k in "$@"; do xdotool keyup "$k"; done; sleep 0.1
}
type_text() { xdotool type --delay 60 "$1"; sleep 0.1; }
mouse_to() { xdotool mousemove "$1" "$2"; sleep 0.15; }

# ---- screenshots ----
shot() { import -window root "$E2E_DIR/$1.png"; echo "$E2E_DIR/$1.png"; }
pixel() {  # pixel PNG X Y -> "R,G,B"
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+.5)],%[fx:int(255*p{$2,$3}.g+.5)],%[fx:int(255*p{$2,$3}.b+.5)]" info:
}
near() {  # near "R,G,B" "R,G,B" [TOL]: colours equal within TOL per channel (16-bit rounding)
  python3 - "$1" "$2" "${3:-8}" <<'PY'
import sys
a = [int(v) for v in sys.argv[1].split(',')]; b = [int(v) for v in sys.argv[2].split(',')]
sys.exit(0 if all(abs(x - y) <= int(sys.argv[3]) for x, y in zip(a, b)) else 1)
PY
}
mean_brightness() { convert "$1" -colorspace gray -format '%[fx:int(255*mean+.5)]' info:; }
diff_pixels() {  # diff_pixels A B [CROP]: pixels that differ by more than 5%
  if [ -n "${3:-}" ]; then
    compare -metric AE -fuzz 5% <(convert "$1" -crop "$3" +repage png:-) <(convert "$2" -crop "$3" +repage png:-) null: 2>&1 | cut -d' ' -f1
  else compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 | cut -d' ' -f1; fi
}
# Menu state from a screenshot: the selected item carries a green tick at x 1..15 on its top row.
green_rows() {  # green_rows PNG: the y of every pure-green pixel at x = 8 in the upper half
  convert "$1" -crop 1x300+8+0 +repage txt:- | python3 -c '
import re, sys
for line in sys.stdin:
    m = re.match(r"\d+,(\d+): \((\d+),(\d+),(\d+)", line)
    if m and int(m.group(2)) < 40 and int(m.group(3)) > 230 and int(m.group(4)) < 40: print(m.group(1))'
}
menu_visible() {  # the long green line down the menu's left edge
  local png=$1 y
  for y in 200 300; do near "$(pixel "$png" 1 $y)" "0,255,0" || return 1; done
}
selected_y() { green_rows "$1" | head -1; }
wait_for_menu() {  # wait_for_menu NAME [SECS]: polls screenshots until the menu shows
  local i png
  for i in $(seq $(( ${2:-15} * 4 ))); do
    png=$(shot "$1"); menu_visible "$png" && return 0; sleep 0.25
  done; return 1
}
# The match: speckled grass fills the screen below the scoreboard strip.
grass_count() {  # grass_count PNG: of 9 sample points spread over the field, how many are grass
  python3 - "$1" <<'PY'
import subprocess, sys
pts = [(x, y) for x in (150, 400, 650) for y in (150, 300, 450)]
fmt = ' '.join('%%[fx:int(255*p{%d,%d}.r)],%%[fx:int(255*p{%d,%d}.g)],%%[fx:int(255*p{%d,%d}.b)]' % (x, y, x, y, x, y) for x, y in pts)
out = subprocess.run(['convert', sys.argv[1], '-format', fmt, 'info:'], capture_output=True, text=True).stdout.split()
print(sum(1 for v in out if (lambda r, g, b: r < 20 and 90 <= g <= 150 and b < 20)(*map(int, v.split(',')))))
PY
}
match_visible() { [ "$(grass_count "$1")" -ge 6 ]; }
wait_for_match() {
  local i png
  for i in $(seq $(( ${2:-15} * 4 ))); do
    png=$(shot "$1"); match_visible "$png" && return 0; sleep 0.25
  done; return 1
}
dimmed() {  # dimmed BEFORE AFTER: the modal dialogs darken the screen (45 % towards dark grey);
  # judged on the lower left, where no dialog of the game is drawn
  local crop=380x180+10+400 b a
  b=$(convert "$1" -crop $crop +repage -colorspace gray -format '%[fx:int(1000*mean)]' info:)
  a=$(convert "$2" -crop $crop +repage -colorspace gray -format '%[fx:int(1000*mean)]' info:)
  [ $(( a * 100 )) -lt $(( b * 90 )) ]
}

# ---- sound ----
audio_wav() {  # audio_wav OUT.wav: the captured sound so far as a WAV file
  sox -t raw -r 44100 -e signed -b 16 -c 2 -L "$E2E_DIR/out.raw" "$1" 2>/dev/null
}
audio_rms() {  # audio_rms WAV START DUR: RMS amplitude of the left channel in that window
  sox "$1" -n trim "$2" "$3" remix 1 stat 2>&1 | awk '/RMS +amp/{print $3}'
}
audio_time() {  # seconds since the game started, as a position in the captured sound
  python3 -c "import sys; print(max(0.0, $(date +%s.%N) - $APP_START_TIME))"
}
louder_than() { python3 -c "import sys; sys.exit(0 if float('$1' or 0) > float('$2') else 1)"; }

# ---- allegro_message boxes ----
msg_wait() {  # msg_wait [SECS]: prints the id of a visible message box
  local i m; for i in $(seq $(( ${1:-5} * 10 ))); do
    m=$(xdotool search --onlyvisible --class Xmessage 2>/dev/null | head -1)
    [ -n "$m" ] && { echo "$m"; return 0; }; sleep 0.1
  done; return 1
}
msg_text() {  # msg_text WIN: the box's text
  xprop -id "$1" -notype WM_COMMAND | python3 -c 'import sys,ast
s=sys.stdin.read(); print(ast.literal_eval("["+s.split("{",1)[1].rsplit("}",1)[0]+"]")[-1], end="")'
}
msg_dismiss() {
  timeout 3 xdotool windowfocus --sync "$1" 2>/dev/null; xdotool key Return
  local i; for i in $(seq 30); do xwininfo -id "$1" >/dev/null 2>&1 || break; sleep 0.1; done
}
shutdown_box_then_exit() {  # after Exit Game with errors logged: the shutdown box names the log
  local m              # (checked as "WHAT"), is dismissed, and the game ends; sets APP_RC
  m=$(msg_wait 15) || fail "a shutdown message box appears"
  if [ -n "$m" ]; then
    # "VURI" is the toolkit's old name, kept on purpose in its messages.
    check "$1" test "$(msg_text "$m")" = 'VURI generated 1 or more error messages, view "vxuierr.log" for details'
    msg_dismiss "$m"
  fi
  app_wait_exit 20
}

e2e_cleanup() { app_stop; x_stop; rm -rf "$E2E_DIR"; }
trap e2e_cleanup EXIT

# ---- picture analysis in one place (python over raw RGB from ImageMagick) ----
picture() {  # picture CMD PNG... ARGS: see the commands in picture.py
  python3 "$E2E_LIB/picture.py" "$@"
}
