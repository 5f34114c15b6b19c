#!/usr/bin/env bash
# The reader keeps its place when its session ends under it: in a real window on a private Xvfb
# server, a real X client (xdotool) moves to the next lesson and three lines down, then the session
# ends, in turn by the X server being killed, by SIGHUP and by SIGINT. Each time the reader must end
# within a second with a non-zero status, say why in one line on standard error (no abort, no
# "terminate called", no sanitizer report), and leave the lesson and line it showed in its settings.
# A session manager may also end the reader the moment its window appears: ten starts ended by SIGTERM
# as soon as the window is seen must each end with status 0 and save.
# Usage: tests/shell/xvfb_display_loss_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
TOOL=$BUILD_DIR/tools/orvendal-tool
TEST_NAME=xvfb-display-loss-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../xvfb_lib.sh"
FAIL_SHOWS=("stderr|$work/err" "settings|$work/settings.reg")
[ -x "$READER" ] && [ -x "$TOOL" ] || fail "build orvendal and orvendal-tool first"
need_tools Xvfb xdotool
skip_library_leaks

# Waits up to $2 tenths of a second for process $1 to end.
wait_end() {
    local tries=$2
    while alive "$1"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

setting() { sed -n "s/^\"$1\"=dword:\([0-9a-fA-F]*\)\$/\1/p" "$work/settings.reg"; }

# Starts Xvfb and the reader on a fresh settings file (holding only a reading font, so that the font
# dialog of a first run does not open), then moves one lesson on and three lines down.
start_and_move() {
    rm -f "$work/settings.reg" "$work/err"
    write_settings '"FontName"="DejaVu Sans"'
    start_xvfb 1024x768x24
    rm -rf "$work/run"
    start_reader
    wait_app_window
    focus_app_window
    xdotool key Right
    sleep 0.3
    xdotool key Down Down Down
    sleep 0.5
    alive "$app_pid" || fail "the reader ended before the session did"
}

# Checks how the reader ended and what it kept; $1 is the status it must end with (any non-zero
# status when empty).
check_end() {
    local want=$1 rc=0
    wait_end "$app_pid" 10 || fail "still running a second after the session ended"
    wait "$app_pid" || rc=$?
    app_pid=
    [ "$rc" -ne 0 ] || fail "exit status 0"
    [ -z "$want" ] || [ "$rc" -eq "$want" ] || fail "exit status $rc, expected $want"
    # 134 and 139 are deaths by SIGABRT and SIGSEGV, as a shell reports them.
    [ "$rc" -ne 134 ] && [ "$rc" -ne 139 ] || fail "exit status $rc: killed by a signal"
    if grep -qiE 'terminate called|abort|core dumped|AddressSanitizer|runtime error:' "$work/err"; then
        fail "abort or sanitizer report on standard error"
    fi
    [ "$(grep -c . "$work/err")" -eq 1 ] || fail "expected exactly one line on standard error"
    [ -s "$work/settings.reg" ] || fail "the reader wrote no settings"
    local lesson position
    lesson=$(setting Lesson)
    position=$(setting LastPosition)
    [ -n "$lesson" ] && [ $((16#$lesson)) -eq "$expected" ] || fail "Lesson $lesson, expected $expected"
    [ -n "$position" ] && [ $((16#$position)) -eq 3 ] || fail "LastPosition $position, expected 3"
}

this_week=$(ORVENDAL_SETTINGS=$work/settings.reg "$TOOL" this-week | cut -f 5)
expected=$((this_week % 53 + 1))

FAIL_CONTEXT="X server killed"
start_and_move
kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=
check_end ""

for sig in HUP INT; do
    FAIL_CONTEXT="SIG$sig"
    start_and_move
    kill -"$sig" "$app_pid"
    check_end $((128 + $(kill -l "$sig")))
    kill -KILL "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
FAIL_CONTEXT="SIGTERM as the window appears"
start_xvfb 1024x768x24
for run in $(seq 10); do
    write_settings '"FontName"="DejaVu Sans"'
    start_reader
    until xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1; do
        alive "$app_pid" || fail "run $run: the reader ended before its window appeared"
        sleep 0.01
    done
    end_app
    [ -n "$(setting Lesson)" ] || fail "run $run: the reader ended without saving"
done
echo "xvfb-display-loss-test: ok (X server killed, SIGHUP, SIGINT: lesson $expected, line 3 kept;" \
    "ten starts ended by SIGTERM as their window appeared, all saved)"
