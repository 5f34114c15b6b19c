#!/usr/bin/env bash
# Drives a program built on the window layer under a private Xvfb server, as a user would: waits for
# its window, sends a key and a click through the X server with xdotool (a real X client), then ends
# the session with SIGTERM and checks that the program closed cleanly with exit code 0.
#   Demo mode (default): runs orvendal-demo and checks what it printed: "key 39" for Right,
#     "click 100,200" for the click, the dialog of every control opened by F5, typed into ("control
#     1013 768", its edit box changed) and closed by Escape ("dialog 2"), and "bye" at the end.
#   Both modes check the window's class (WM_CLASS "orvendal", "Orvendal"); the reader's title must be
#     "Orvendal" in WM_NAME and _NET_WM_NAME.
#   Reader mode: ORVENDAL_PROGRAM=path runs that program instead, with its own settings file and
#     runtime folder, and checks the window, the exit code and standard error for sanitizer reports.
# Usage: scripts/xvfb-demo-test.sh [build-dir]   (default build/dev; STEP_TIMEOUT=seconds per step)
set -euo pipefail

BUILD_DIR=${1:-${BUILD_DIR:-build/dev}}
PROGRAM=${ORVENDAL_PROGRAM:-$BUILD_DIR/platform/sdl/orvendal-demo}
MODE=demo
[ -n "${ORVENDAL_PROGRAM:-}" ] && MODE=reader
STEP_TIMEOUT=${STEP_TIMEOUT:-5}
CLICK_X=100
CLICK_Y=200

work=$(mktemp -d)
xvfb_pid=""
app_pid=""

cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "xvfb-demo-test: FAIL: $*" >&2
    if [ -s "$work/out" ]; then sed 's/^/  stdout: /' "$work/out" >&2; fi
    if [ -s "$work/err" ]; then sed 's/^/  stderr: /' "$work/err" >&2; fi
    exit 1
}

# Whether the process runs (an ended child stays a zombie until it is waited for).
alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

ended() { ! alive "$1"; }

# Runs the command until it succeeds, every 50 ms, for at most STEP_TIMEOUT seconds.
wait_for() {
    local what=$1
    shift
    local tries=$((STEP_TIMEOUT * 20))
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "timed out waiting for $what"
        if [ -n "$app_pid" ] && ! alive "$app_pid"; then fail "the program ended while waiting for $what"; fi
        sleep 0.05
    done
}

printed() { grep -qx -- "$1" "$work/out"; }

for tool in Xvfb xdotool xprop; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (make deps)"
done
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM (build it first)"

# Xvfb picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for "Xvfb to start" test -s "$work/display"
display=":$(head -n 1 "$work/display")"

mkdir -m 700 "$work/run"
# A sanitizer build still checks every memory access, but not leaks here: the X, GL and D-Bus
# libraries under the window keep memory to the end and are unloaded before the check, so their
# reports cannot be told apart from ours. Our own code's leaks are checked by the headless tests.
# ORVENDAL_LEAK_CHECK=1 checks leaks anyway.
if [ "${ORVENDAL_LEAK_CHECK:-0}" != 1 ]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fi
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY="$display" XDG_RUNTIME_DIR="$work/run" \
    ORVENDAL_SETTINGS="$work/settings.reg" "$PROGRAM" >"$work/out" 2>"$work/err" &
app_pid=$!
export DISPLAY="$display"

wid=$(timeout "$STEP_TIMEOUT" xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1) || true
[ -n "$wid" ] || fail "no window appeared within ${STEP_TIMEOUT}s"
if [ "$MODE" = demo ]; then wait_for "the demo to be ready" grep -q '^ready ' "$work/out"; fi

timeout "$STEP_TIMEOUT" xdotool windowfocus --sync "$wid" || fail "could not focus the window"
xprop -id "$wid" WM_CLASS | grep -qx 'WM_CLASS(STRING) = "orvendal", "Orvendal"' ||
    fail "wrong window class: $(xprop -id "$wid" WM_CLASS)"
if [ "$MODE" = reader ]; then
    xprop -id "$wid" WM_NAME | grep -qx 'WM_NAME(STRING) = "Orvendal"' || fail "wrong title: $(xprop -id "$wid" WM_NAME)"
    xprop -id "$wid" _NET_WM_NAME | grep -qx '_NET_WM_NAME(UTF8_STRING) = "Orvendal"' ||
        fail "wrong title: $(xprop -id "$wid" _NET_WM_NAME)"
fi
xdotool key Right
if [ "$MODE" = demo ]; then wait_for "the key (key 39)" printed "key 39"; fi

timeout "$STEP_TIMEOUT" xdotool mousemove --window "$wid" --sync "$CLICK_X" "$CLICK_Y" click 1 ||
    fail "could not click in the window"
if [ "$MODE" = demo ]; then wait_for "the click (click $CLICK_X,$CLICK_Y)" printed "click $CLICK_X,$CLICK_Y"; fi
if [ "$MODE" = demo ]; then
    xdotool key F5
    wait_for "the dialog's edit box to take the focus" printed "control 1013 256"
    xdotool type ab
    wait_for "the dialog's edit box to change" printed "control 1013 768"
    xdotool key Escape
    wait_for "the dialog to end with Cancel" printed "dialog 2"
fi
if [ "$MODE" = reader ]; then sleep 0.5; fi
alive "$app_pid" || fail "the program ended before SIGTERM"

kill -TERM "$app_pid"
ending=$app_pid
app_pid=""
wait_for "the program to end after SIGTERM" ended "$ending"
app_pid=$ending
rc=0
wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM (expected 0)"
if [ "$MODE" = demo ]; then
    [ "$(tail -n 1 "$work/out")" = bye ] || fail "the demo did not say bye last"
fi
if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$work/err"; then fail "sanitizer report on stderr"; fi
echo "xvfb-demo-test: ok ($MODE: $(basename "$PROGRAM"))"
