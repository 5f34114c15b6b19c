#!/usr/bin/env bash
# The reader on its native Wayland backend on a scaled output of a private headless sway. At scale 2
# the window's buffer has the output's device pixels (1280 x 720 for 640 x 360 logical): its
# screenshot is not a 1x picture with every pixel doubled (the text is drawn at device resolution, not
# stretched). At 1.5 sway 1.7 offers no wp_fractional_scale_v1 and tells clients the output's scale
# rounded up (2): the reader takes the integer buffer-scale path and comes up whole; the fractional
# path is covered by the backend's unit test of the scale it draws at. Each run ends by Ctrl+Q with
# status 0.
# Usage: tests/shell/sway_scale_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
STEP_TIMEOUT=10
TEST_NAME=sway-scale-test
# shellcheck source=tests/sway_lib.sh
. "$(dirname "$0")/../sway_lib.sh"
FAIL_SHOWS=("reader stderr|$work/err" "sway|$work/sway.log")
[ -x "$READER" ] || fail "build orvendal first"
need_tools sway wtype grim jq compare convert setpriv
skip_library_leaks

write_settings '"FontName"="David CLM"' '"FontAsciiBase"=dword:000005d0' '"Lesson"=dword:00000005' \
    '"Flags"=dword:d1140044'

for scale in 2 1.5; do
    FAIL_CONTEXT="output scale $scale"
    start_sway "$scale"
    start_wl_reader
    wait_for "the reader's window" reader_window_up
    sleep 1
    shot "$work/shot.png"
    colours=$(convert "$work/shot.png" -format '%k' info:)
    [ "$colours" -gt 2 ] || fail "the screen shows $colours colours: the reader drew nothing"
    if [ "$scale" = 2 ]; then
        convert "$work/shot.png" -sample 50% -sample 200% "$work/doubled.png"
        differ=$(compare -metric AE "$work/shot.png" "$work/doubled.png" null: 2>&1) || true
        [ "$differ" -gt 1000 ] || fail "the picture is a 1x one with its pixels doubled ($differ pixels differ)"
    fi
    end_wl_reader
    {
        kill -TERM "$sway_pid"
        wait "$sway_pid"
    } 2>/dev/null || true
    sway_socket="" WAYLAND_NAME=""
    rm -rf "${work:?}/run"/*
done
echo "$TEST_NAME: ok (scale 2 at device resolution; 1.5 through the integer buffer scale)"
