#!/usr/bin/env bash
# A message sent to a window already gone (after a dialog window closed) is let go while the X11
# backend runs and after it has ended, under a private Xvfb server: the driver outlives both and
# says "ok". Xlib's default handler would end it with status 1.
# Usage: tests/platform/x11/xvfb_stale_window_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
DRIVER=$(realpath "$BUILD_DIR/tests/stale_window_driver")
TEST_NAME=xvfb-stale-window-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../../xvfb_lib.sh"
FAIL_SHOWS=("stderr|$work/err")
need_tools Xvfb
[ -x "$DRIVER" ] || fail "build stale_window_driver first"
skip_library_leaks
start_xvfb 640x480x24
rc=0
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY timeout "$STEP_TIMEOUT" "$DRIVER" >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" -eq 0 ] && grep -qx ok "$work/out" || fail "the driver ended with status $rc"
echo "xvfb-stale-window-test: ok"
