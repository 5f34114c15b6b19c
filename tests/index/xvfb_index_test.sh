#!/usr/bin/env bash
# The index dialog in the real reader under a private Xvfb server, driven by a real X client
# (xdotool): Ctrl+D opens it over the lesson and Escape closes it leaving the same picture; the bar's
# Choose Article button opens it too; a click on the first entry opens lesson 1, which the reader
# saves as its lesson when it ends. Pictures of the dialog go to $ORVENDAL_TEST_OUT when it is set.
# Usage: tests/index/xvfb_index_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/sdl/orvendal")
STEP_TIMEOUT=10
# Where the window layer draws a dialog's caption and the command bar's last button (Choose
# Article), from the top left corner of the reader's window.
CAPTION_HEIGHT=20
BUTTON_X=195
BUTTON_Y=12

work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then kill -TERM "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "xvfb-index-test: FAIL: $*" >&2
    [ -s "$work/err" ] && sed 's/^/  reader stderr: /' "$work/err" >&2
    exit 1
}
for tool in Xvfb xdotool import compare; do command -v "$tool" >/dev/null || fail "$tool is not installed"; done
[ -x "$READER" ] || fail "build orvendal first"

# Runs the command until it succeeds, every 100 ms, for at most STEP_TIMEOUT seconds.
wait_for() {
    local what=$1 tries=$((STEP_TIMEOUT * 10))
    shift
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "timed out waiting for $what"
        sleep 0.1
    done
}
shot() { import -window root "$work/$1.png"; }
# Pixels that differ between two pictures of the screen.
differing() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
shows_dialog() { shot now && [ "$(differing before now)" -gt 10000 ]; }
shows_lesson_again() { shot now && [ "$(differing before now)" -lt 200 ]; }
left_dialog() { shot now && [ "$(differing dialog now)" -gt 10000 ]; }

cat >"$work/settings.reg" <<REG
Orvendal Settings 1
[HKEY_CURRENT_USER\\Software\\Kelvarin\\Orvendal]
"FontName"="David CLM"
"FontAsciiBase"=dword:000005d0
"Lesson"=dword:0000002d
"Flags"=dword:d1140044
REG

Xvfb -displayfd 3 -screen 0 800x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for "Xvfb to start" test -s "$work/display"
export DISPLAY=":$(head -n 1 "$work/display")"
mkdir -m 700 "$work/run"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/run" ORVENDAL_SETTINGS="$work/settings.reg" \
    "$READER" >"$work/out" 2>"$work/err" &
app_pid=$!
wid=$(timeout "$STEP_TIMEOUT" xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1) || true
[ -n "$wid" ] || fail "no window appeared"
timeout "$STEP_TIMEOUT" xdotool windowfocus --sync "$wid" || fail "could not focus the window"
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 10))
sleep 0.5
shot before

xdotool key ctrl+d
wait_for "the dialog to open from Ctrl+D" shows_dialog
[ -n "${ORVENDAL_TEST_OUT:-}" ] && cp "$work/now.png" "$ORVENDAL_TEST_OUT/xvfb_index_dialog.png"
xdotool key Escape
wait_for "Escape to close the dialog" shows_lesson_again

xdotool mousemove $((X + BUTTON_X)) $((Y + BUTTON_Y)) click 1
wait_for "the dialog to open from the bar's button" shows_dialog
xdotool key Escape
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 10))
wait_for "Escape to close the dialog" shows_lesson_again

# The first entry, lesson 1, on its box at the right of the list, just left of the scroll bar.
xdotool key ctrl+d
wait_for "the dialog to open again" shows_dialog
cp "$work/now.png" "$work/dialog.png"
xdotool mousemove $((X + WIDTH - 24)) $((Y + CAPTION_HEIGHT + 8)) click 1
wait_for "the dialog to close on the click" left_dialog

kill -TERM "$app_pid"
wait "$app_pid" || fail "the reader ended with code $?"
app_pid=""
grep -qx '"Lesson"=dword:00000001' "$work/settings.reg" || fail "the reader did not end on lesson 1: $(grep Lesson "$work/settings.reg")"
if grep -qE 'AddressSanitizer|runtime error:' "$work/err"; then fail "sanitizer report on stderr"; fi
echo "xvfb-index-test: ok (Ctrl+D, Escape, the bar's button, a click on lesson 1)"
