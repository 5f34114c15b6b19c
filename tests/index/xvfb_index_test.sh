#!/usr/bin/env bash
# The index dialog in the real reader under a private Xvfb server, driven by a real X client
# (xdotool): Ctrl+D opens it over the lesson and Escape closes it leaving the same picture; the bar's
# Choose Article button opens it too; Home and a click on the first entry open lesson 1, which the
# reader saves as its lesson when it ends. Pictures of the dialog go to $ORVENDAL_TEST_OUT when it is set.
# Usage: tests/index/xvfb_index_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
STEP_TIMEOUT=10
# Where the window layer draws a dialog's caption and the command bar's last button (Choose
# Article), from the top left corner of the reader's window.
CAPTION_HEIGHT=20
BUTTON_X=195
BUTTON_Y=12

TEST_NAME=xvfb-index-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../xvfb_lib.sh"
FAIL_SHOWS=("reader stderr|$work/err")
need_tools Xvfb xdotool import compare
[ -x "$READER" ] || fail "build orvendal first"

shot() { import -window root "$work/$1.png"; }
# Pixels that differ between two pictures of the screen.
differing() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
shows_dialog() { shot now && [ "$(differing before now)" -gt 10000 ]; }
shows_lesson_again() { shot now && [ "$(differing before now)" -lt 200 ]; }
left_dialog() { shot now && [ "$(differing dialog now)" -gt 10000 ]; }

write_settings '"FontName"="David CLM"' '"FontAsciiBase"=dword:000005d0' '"Lesson"=dword:0000002d' \
    '"Flags"=dword:d1140044'
start_xvfb 800x800x24
skip_library_leaks
start_reader
wait_app_window
focus_app_window
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 10))
sleep 0.5
shot before

xdotool key ctrl+d
wait_for "the dialog to open from Ctrl+D" shows_dialog
[ -n "${ORVENDAL_TEST_OUT:-}" ] && cp "$work/now.png" "$ORVENDAL_TEST_OUT/xvfb_index_dialog.png"
xdotool key Escape
wait_for "Escape to close the dialog" shows_lesson_again

xdotool mousemove $((X + BUTTON_X)) $((Y + BUTTON_Y)) click 1
wait_for "the dialog to open from the bar's button" shows_dialog
xdotool key Escape
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 10))
wait_for "Escape to close the dialog" shows_lesson_again

# The first entry, lesson 1, on its box at the right of the list, just left of the scroll bar. The
# list opens scrolled to the lesson being read (45); Home brings its first row back to the top.
xdotool key ctrl+d
wait_for "the dialog to open again" shows_dialog
xdotool key Home
sleep 0.5
shot dialog
xdotool mousemove $((X + WIDTH - 24)) $((Y + CAPTION_HEIGHT + 8)) click 1
wait_for "the dialog to close on the click" left_dialog

end_app
grep -qx '"Lesson"=dword:00000001' "$work/settings.reg" || fail "the reader did not end on lesson 1: $(grep Lesson "$work/settings.reg")"
if grep -qE 'AddressSanitizer|runtime error:' "$work/err"; then fail "sanitizer report on stderr"; fi
echo "xvfb-index-test: ok (Ctrl+D, Escape, the bar's button, Home and a click on lesson 1)"
