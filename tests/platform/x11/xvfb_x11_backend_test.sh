#!/usr/bin/env bash
# The X11 backend's own tests (x11_backend_tests) against a private Xvfb server of 1280 x 1024.
# Usage: tests/platform/x11/xvfb_x11_backend_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
PROGRAM=$(realpath "$BUILD_DIR/tests/x11_backend_tests")
STEP_TIMEOUT=60
TEST_NAME=xvfb-x11-backend-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../../xvfb_lib.sh"
FAIL_SHOWS=("output|$work/out")
need_tools Xvfb
[ -x "$PROGRAM" ] || fail "build x11_backend_tests first"
start_xvfb 1280x1024x24
rc=0
env -u WAYLAND_DISPLAY -u DESKTOP_STARTUP_ID timeout "$STEP_TIMEOUT" "$PROGRAM" >"$work/out" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || fail "the tests ended with status $rc"
echo "xvfb-x11-backend-test: ok"
