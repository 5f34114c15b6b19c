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
PROGRAM=${ORVENDAL_PROGRAM:-$BUILD_DIR/platform/app/orvendal-demo}
MODE=demo
[ -n "${ORVENDAL_PROGRAM:-}" ] && MODE=reader
STEP_TIMEOUT=${STEP_TIMEOUT:-5}
CLICK_X=100
CLICK_Y=200

TEST_NAME=xvfb-demo-test
READER=$PROGRAM
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../tests/xvfb_lib.sh"
FAIL_SHOWS=("stdout|$work/out" "stderr|$work/err")

printed() { grep -qx -- "$1" "$work/out"; }

need_tools Xvfb xdotool xprop
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM (build it first)"

start_xvfb 1024x768x24
skip_library_leaks
start_reader
wait_app_window
if [ "$MODE" = demo ]; then wait_for "the demo to be ready" grep -q '^ready ' "$work/out"; fi

focus_app_window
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

end_app
if [ "$MODE" = demo ]; then
    [ "$(tail -n 1 "$work/out")" = bye ] || fail "the demo did not say bye last"
fi
if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$work/err"; then fail "sanitizer report on stderr"; fi
echo "xvfb-demo-test: ok ($MODE: $(basename "$PROGRAM"))"
