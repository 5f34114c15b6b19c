#!/usr/bin/env bash
# Dialogs as desktop windows of their own: on a private Xvfb server the reader's font dialog (first
# run, then Ctrl+F) and search dialog (Alt+F3) each appear as a new X window titled with the dialog's
# caption (WM_NAME and _NET_WM_NAME) and transient for the reader's window (WM_TRANSIENT_FOR). A real
# click on the font dialog's "224" radio button and on its caption's OK button chooses that code page
# (the settings file says so at exit); a dialog moved off the reader's window leaves the reader's
# picture as it was; Escape closes a dialog and its window goes.
# Usage: tests/shell/xvfb_dialog_window_test.sh [build-dir]   (default build/dev)
set -euo pipefail
TEST_NAME=xvfb-dialog-window-test
BUILD_DIR=${1:-build/dev}
# shellcheck source=tests/xvfb_lib.sh
source "$(dirname "$0")/../xvfb_lib.sh"
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
[ -x "$READER" ] || fail "build orvendal first"
need_tools Xvfb xdotool xprop xwininfo import compare

# The reader's visible windows other than its main one, one id a line.
dialog_windows() {
    xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -vx "$main" || true
}

# Waits for exactly one dialog window and prints its id.
wait_dialog() {
    local ids
    for _ in $(seq 50); do
        ids=$(dialog_windows)
        [ "$(printf '%s' "$ids" | grep -c .)" -eq 1 ] && { echo "$ids"; return 0; }
        sleep 0.1
    done
    fail "expected one dialog window, found: ${ids:-none} ($1)"
}

wait_no_dialog() {
    for _ in $(seq 50); do
        [ -z "$(dialog_windows)" ] && return 0
        sleep 0.1
    done
    fail "the dialog's window is still there ($1)"
}

# Checks a dialog window's titles and owner.
check_dialog() {  # window caption
    local props
    props=$(xprop -id "$1" WM_NAME _NET_WM_NAME WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE WM_CLASS)
    grep -qx "WM_NAME(STRING) = \"$2\"\|WM_NAME(UTF8_STRING) = \"$2\"" <<<"$props" ||
        fail "WM_NAME is not \"$2\": $props"
    grep -qx "_NET_WM_NAME(UTF8_STRING) = \"$2\"" <<<"$props" || fail "_NET_WM_NAME is not \"$2\": $props"
    local owner
    owner=$(sed -n 's/^WM_TRANSIENT_FOR(WINDOW): window id # //p' <<<"$props")
    [ -n "$owner" ] && [ $((owner)) -eq "$main" ] || fail "\"$2\" is not transient for the reader's window: $props"
    grep -q "_NET_WM_WINDOW_TYPE_DIALOG" <<<"$props" || fail "\"$2\" is not typed as a dialog: $props"
    grep -q '"orvendal", "Orvendal"' <<<"$props" || fail "\"$2\" has another class: $props"
}

step() {
    xdotool key "$@"
    sleep 0.4
    alive "$app_pid" || fail "the reader ended after the keys $*"
}

start_xvfb 800x800x24
start_reader
main=
for _ in $(seq 50); do
    # The main window is the one not typed as a dialog.
    for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -q '_DIALOG' || { main=$id; break; }
    done
    [ -n "$main" ] && break
    sleep 0.1
done
[ -n "$main" ] || fail "no window appeared"
check_main=$(xprop -id "$main" _NET_WM_NAME)
# The program's name, after the lesson's title once the lesson is drawn.
printf '%s\n' "$check_main" | grep -qxE '_NET_WM_NAME\(UTF8_STRING\) = "(.+ — )?Orvendal"' ||
    fail "the main window is titled: $check_main"

# The first run asks for the font before the lesson.
dialog=$(wait_dialog "first run")
check_dialog "$dialog" "Choose Font"
timeout 5 xdotool windowfocus --sync "$main" || fail "could not focus the window"
step Return
wait_no_dialog "Return in the first run's font dialog"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$main")"
main_x=$X main_y=$Y main_w=$WIDTH main_h=$HEIGHT

# Ctrl+F: a real click on "224" (the dialog fills the reader's window and puts the code pages at its
# top right, under the caption) and on the caption's OK button.
step ctrl+f
dialog=$(wait_dialog "Ctrl+F")
check_dialog "$dialog" "Choose Font"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + WIDTH - 135)) $((Y + 53)) click 1
sleep 0.4
xdotool mousemove $((X + WIDTH - 12)) $((Y + 10)) click 1
wait_no_dialog "the caption's OK button"
sleep 0.5
import -window root -crop "${main_w}x${main_h}+${main_x}+${main_y}" +repage "$work/before.png"

# Ctrl+F again, moved off the reader's window: the reader's picture is its own; Escape closes it.
step ctrl+f
dialog=$(wait_dialog "Ctrl+F again")
xdotool windowmove "$dialog" $((main_x + main_w + 4)) 0
sleep 0.5
import -window root -crop "${main_w}x${main_h}+${main_x}+${main_y}" +repage "$work/under.png"
differ=$(compare -metric AE "$work/before.png" "$work/under.png" null: 2>&1) || true
[ "$differ" = 0 ] || fail "the reader's window changed under the moved dialog ($differ pixels)"
step Escape
wait_no_dialog "Escape in the font dialog"

# Alt+F3: the search dialog, titled with the program's name.
step alt+F3
dialog=$(wait_dialog "Alt+F3")
check_dialog "$dialog" "Orvendal"
step Escape
wait_no_dialog "Escape in the search dialog"

end_app ctrl+q
grep -qix '"FontAsciiBase"=dword:000000e0' "$work/settings.reg" ||
    fail "the click on \"224\" did not choose it: $(grep -i FontAsciiBase "$work/settings.reg" || echo none)"
echo "xvfb-dialog-window-test: ok (font and search dialogs are titled transient windows; clicks reach them)"
