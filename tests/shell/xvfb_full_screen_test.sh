#!/usr/bin/env bash
# The maker's "FullScreen" switch in a real window: under a private Xvfb server the size of a phone
# (360 x 720) and with no window manager, the reader's window must cover the whole screen and show
# the lesson to its corners, and the window size it saves must stay the one it had before.
# Usage: tests/shell/xvfb_full_screen_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
STEP_TIMEOUT=${STEP_TIMEOUT:-5}
SCREEN_W=360
SCREEN_H=720
TEST_NAME=xvfb-full-screen-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../xvfb_lib.sh"
[ -x "$READER" ] || fail "build orvendal first"
need_tools Xvfb xdotool xwininfo import

start_xvfb ${SCREEN_W}x${SCREEN_H}x24

# A reading font and a window size from an earlier run that was not full screen.
cat >"$work/settings.reg" <<'REG'
Orvendal Settings 1

[HKEY_CURRENT_USER\software\Kelvarin]
"FullScreen"=dword:00000001

[HKEY_CURRENT_USER\software\Kelvarin\Orvendal]
"FontName"="DejaVu Sans"
"WindowWidth"=dword:000000f0
"WindowHeight"=dword:00000140
REG
skip_library_leaks
start_reader
wait_app_window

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

end_app
grep -qix '"WindowWidth"=dword:000000f0' "$work/settings.reg" ||
    fail "the window size before full screen was not kept: $(grep -i Window "$work/settings.reg" | tr '\n' ' ')"
echo "xvfb-full-screen-test: ok (${SCREEN_W}x${SCREEN_H} covered)"
