#!/usr/bin/env bash
# The maker's "FullScreen" switch in a real window: under a private Xvfb server the size of a phone
# (360 x 720) and with no window manager, the reader's window must cover the whole screen and show
# the lesson to its corners, and the window size it saves must stay the one it had before.
# Usage: tests/shell/xvfb_full_screen_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/sdl/orvendal")
STEP_TIMEOUT=${STEP_TIMEOUT:-5}
SCREEN_W=360
SCREEN_H=720
[ -x "$READER" ] || { echo "xvfb-full-screen-test: build orvendal first" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "xvfb-full-screen-test: FAIL: $*" >&2
    [ -s "$work/err" ] && sed 's/^/  stderr: /' "$work/err" >&2
    exit 1
}

# Runs the command until it succeeds, every 50 ms, for at most STEP_TIMEOUT seconds.
wait_for() {
    local what=$1
    shift
    local tries=$((STEP_TIMEOUT * 20))
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "timed out waiting for $what"
        sleep 0.05
    done
}

for tool in Xvfb xdotool xwininfo import; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (make deps)"
done

Xvfb -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for "Xvfb to start" test -s "$work/display"
export DISPLAY=":$(head -n 1 "$work/display")"

# A window size from an earlier run that was not full screen.
cat >"$work/settings.reg" <<'REG'
Orvendal Settings 1

[HKEY_CURRENT_USER\software\Kelvarin]
"FullScreen"=dword:00000001

[HKEY_CURRENT_USER\software\Kelvarin\Orvendal]
"WindowWidth"=dword:000000f0
"WindowHeight"=dword:00000140
REG
mkdir -m 700 "$work/run"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/run" ORVENDAL_SETTINGS="$work/settings.reg" \
    "$READER" >"$work/out" 2>"$work/err" &
app_pid=$!

wid=$(timeout "$STEP_TIMEOUT" xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1) || true
[ -n "$wid" ] || fail "no window appeared within ${STEP_TIMEOUT}s"

geometry() {
    xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
covers() { [ "$(geometry)" = "0 0 $SCREEN_W $SCREEN_H" ]; }
wait_for "the window to cover the screen (it opened at $(geometry))" covers

# The picture reaches the corners: none of them shows the screen's own black once the window is drawn.
colour_at() { convert "$work/screen.png" -format "%[hex:p{$1,$2}]" info:; }
corners_drawn() {
    import -window root "$work/screen.png" 2>/dev/null || return 1
    local x y
    for x in 1 $((SCREEN_W - 2)); do
        for y in 1 $((SCREEN_H - 2)); do
            [ "$(colour_at "$x" "$y")" != 000000 ] || return 1
        done
    done
}
wait_for "the picture to reach the corners of the screen" corners_drawn

kill -TERM "$app_pid"
rc=0
wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM (expected 0)"
grep -qix '"WindowWidth"=dword:000000f0' "$work/settings.reg" ||
    fail "the window size before full screen was not kept: $(grep -i Window "$work/settings.reg" | tr '\n' ' ')"
echo "xvfb-full-screen-test: ok (${SCREEN_W}x${SCREEN_H} covered)"
