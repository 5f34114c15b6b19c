#!/usr/bin/env bash
# The reader in a real window under a private Xvfb server, driven by xdotool: from many starting
# lines of a lesson with titles, rules and double spacing, PgDn then PgUp, and a click in the lower
# half then one in the upper half, must leave the window showing exactly what it showed before.
# Usage: tests/shell/xvfb_paging_test.sh [build-dir]   (default build/dev; STEP_TIMEOUT=seconds)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$BUILD_DIR/platform/sdl/orvendal
STEP_TIMEOUT=${STEP_TIMEOUT:-5}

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
    echo "xvfb-paging-test: FAIL: $*" >&2
    exit 1
}

for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (make deps)"
done
[ -x "$READER" ] || fail "no reader at $READER (build it first)"

Xvfb -displayfd 3 -screen 0 800x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq $((STEP_TIMEOUT * 20))); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# Lesson 30, chosen by hand, in a window of 480 x 800.
cat >"$work/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Kelvarin\Orvendal]
"Lesson"=dword:0000001e
"Flags"=dword:d1140044
"WindowWidth"=dword:000001e0
"WindowHeight"=dword:00000320
REG
mkdir -m 700 "$work/run"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/run" ORVENDAL_SETTINGS="$work/settings.reg" \
    "$READER" >"$work/out" 2>"$work/err" &
app_pid=$!
wid=$(timeout "$STEP_TIMEOUT" xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1) || true
[ -n "$wid" ] || fail "no window appeared within ${STEP_TIMEOUT}s"
timeout "$STEP_TIMEOUT" xdotool windowfocus --sync "$wid" || fail "could not focus the window"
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

kill -TERM "$app_pid"
wait "$app_pid" || fail "the reader did not end cleanly"
app_pid=""
echo "xvfb-paging-test: ok ($checked starting lines, keys and clicks)"
