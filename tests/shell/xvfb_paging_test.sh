#!/usr/bin/env bash
# The reader in a real window under a private Xvfb server, driven by xdotool: from many starting
# lines of a lesson with titles, rules and double spacing, PgDn then PgUp, and a click in the lower
# half then one in the upper half, must leave the window showing exactly what it showed before.
# Usage: tests/shell/xvfb_paging_test.sh [build-dir]   (default build/dev; STEP_TIMEOUT=seconds)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$BUILD_DIR/platform/app/orvendal
STEP_TIMEOUT=${STEP_TIMEOUT:-5}

TEST_NAME=xvfb-paging-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../xvfb_lib.sh"
FAIL_SHOWS=()

need_tools Xvfb xdotool xwd
[ -x "$READER" ] || fail "no reader at $READER (build it first)"

start_xvfb 800x900x24

# Lesson 30, chosen by hand, in a window of 480 x 800, with a reading font chosen on an earlier run
# (a first run asks for one first).
write_settings '"FontName"="DejaVu Sans"' '"Lesson"=dword:0000001e' '"Flags"=dword:d1140044' \
    '"WindowWidth"=dword:000001e0' '"WindowHeight"=dword:00000320'
skip_library_leaks
start_reader
wait_app_window
focus_app_window
eval "$(xdotool getwindowgeometry --shell "$wid")"

# The window's picture once it has stopped changing.
shot() {
    local previous="" now
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        sleep 0.15
        xwd -silent -id "$wid" >"$1"
        now=$(md5sum <"$1")
        [ "$now" = "$previous" ] && return 0
        previous=$now
    done
}

same() { cmp -s "$1" "$2"; }

lower_y=$((HEIGHT * 3 / 4))
upper_y=$((HEIGHT / 3))
checked=0
xdotool key Home
for start in 0 5 11 17 29 41; do
    xdotool key Home
    for _ in $(seq "$start"); do xdotool key Down; done
    shot "$work/before.xwd"
    xdotool key Next
    shot "$work/forward.xwd"
    same "$work/before.xwd" "$work/forward.xwd" && fail "PgDn from line $start did not move"
    xdotool key Prior
    shot "$work/back.xwd"
    same "$work/before.xwd" "$work/back.xwd" || fail "PgDn then PgUp from line $start did not come back"
    # Clicks at the window's left edge, where no link box reaches.
    xdotool mousemove --window "$wid" 4 "$lower_y" click 1
    shot "$work/forward.xwd"
    xdotool mousemove --window "$wid" 4 "$upper_y" click 1
    shot "$work/back.xwd"
    same "$work/before.xwd" "$work/back.xwd" || fail "a click below then above from line $start did not come back"
    checked=$((checked + 1))
done

end_app
grep -q damaged "$work/err" && fail "the reader did not take its settings file"
echo "xvfb-paging-test: ok ($checked starting lines, keys and clicks)"
