#!/usr/bin/env bash
# Every dialog closes by a finger in full-screen mode: under a private Xvfb server the size of a phone
# (360 x 720), with "FullScreen" set and no window manager, the first run's font dialog, the index
# (Ctrl+D), About (F1), the search dialog (Alt+F3) and the font dialog again (Ctrl+F) each open and
# close with one real click on the OK button at the right end of their caption. The font dialog's OK
# keeps the face it offered, which the settings written at exit must name.
# Usage: tests/shell/xvfb_full_screen_dialogs_test.sh [build-dir]   (default build/dev)
set -euo pipefail
TEST_NAME=xvfb-full-screen-dialogs-test
BUILD_DIR=${1:-build/dev}
# shellcheck source=tests/xvfb_lib.sh
source "$(dirname "$0")/../xvfb_lib.sh"
READER=$(realpath "$BUILD_DIR/platform/sdl/orvendal")
[ -x "$READER" ] || fail "build orvendal first"
need_tools Xvfb xdotool import convert md5sum

# In full-screen mode a dialog is drawn inside the reader's one window, over the lesson. The active
# dialog's caption starts at the topmost row with a run of 120 navy (#000080) pixels, which no line
# of text has; its OK button ends 2 pixels short of the run's right end. Prints "x y" of a point
# inside that button, or nothing.
caption_ok_point() {
    import -window root "$work/screen.png" 2>/dev/null || return 1
    convert "$work/screen.png" txt:- | awk -F'[,: ]+' '/#000080/ {
        run = ($2 == y && $1 == x + 1) ? run + 1 : 1; x = $1; y = $2
        if (top == "" && run >= 120) top = y
        if (y == top) right = x }
        END { if (top != "") print right - 11, top + 10 }'
}

# The picture of the screen changes when a dialog comes or goes.
screen_sum() { import -window root -depth 8 rgb:- 2>/dev/null | md5sum; }

# One click on the caption's OK of the dialog that `keys` open (none: one is open already); the
# dialog must go, leaving the lesson's picture as it was before it opened.
click_caption_ok() {
    local what=$1 before=$2 point
    point=$(caption_ok_point)
    [ -n "$point" ] || fail "no dialog caption on the screen ($what)"
    # shellcheck disable=SC2086
    xdotool mousemove $point click 1
    sleep 0.2
    wait_for "the dialog to close on a click at $point ($what)" test "$(screen_sum)" = "$before"
}

step() {
    xdotool key "$@"
    sleep 0.4
    alive "$app_pid" || fail "the reader ended after the keys $*"
}

start_xvfb 360x720x24
printf '%s\n' 'Orvendal Settings 1' '' '[HKEY_CURRENT_USER\Software\Kelvarin]' '"FullScreen"=dword:00000001' \
    >"$work/settings.reg"
skip_library_leaks
start_reader
wait_app_window
sleep 1
# The first run's font dialog covers the screen; what it leaves is the lesson.
point=$(caption_ok_point)
[ -n "$point" ] || fail "the first run's font dialog shows no caption"
# shellcheck disable=SC2086
xdotool mousemove $point click 1
sleep 1
focus_app_window
lesson=$(screen_sum)
[ -z "$(caption_ok_point)" ] || fail "the first run's font dialog is still up after a click on its caption's OK"
for keys in ctrl+d F1 alt+F3 ctrl+f; do
    step "$keys"
    [ "$(screen_sum)" != "$lesson" ] || fail "$keys opened nothing"
    click_caption_ok "$keys" "$lesson"
done

end_app ctrl+q
grep -qi '^"FontName"="..*"' "$work/settings.reg" ||
    fail "the font dialog's OK chose no face: $(grep -i FontName "$work/settings.reg" || echo none)"
echo "xvfb-full-screen-dialogs-test: ok (font, index, About, search and font again closed by their caption's OK)"
